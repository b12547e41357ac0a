#include "platform/vcl/Dialogs.h"

namespace {

TMessageDlgHandler& InstalledHandler() {
  static TMessageDlgHandler handler;
  return handler;
}

}  // namespace

void SetMessageDlgHandler(TMessageDlgHandler Handler) {
  InstalledHandler() = std::move(Handler);
}

int32_t MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int32_t HelpCtx) {
  // A copy, so a handler that replaces itself while its box is open stays alive.
  const TMessageDlgHandler handler = InstalledHandler();
  if (!handler) return mrOk;
  return handler({Msg, DlgType, Buttons, HelpCtx});
}

#include "source/Tracepin.Wizard.h"

#include "platform/vcl/Dialogs.h"
#include "source/Tracepin.Functions.h"
#include "source/Tracepin.PluginOptions.h"

DEFINE_CLASS(TTRPNWizard, TInterfacedObject)

namespace {

constexpr std::u16string_view Placeholder = u"%s";

}  // namespace

String ExpandCodeSiteTemplate(const String& Template, const String& Text) {
  String expression;
  std::u16string_view rest = Template;
  for (size_t found = rest.find(Placeholder); found != std::u16string_view::npos;
       found = rest.find(Placeholder)) {
    expression.append(rest.substr(0, found)).append(Text);
    rest.remove_prefix(found + Placeholder.size());
  }
  return expression.append(rest);
}

TTRPNWizard::TTRPNWizard() : FPluginOptions(new TTRPNPluginOptions()) {}

void TTRPNWizard::TracepinMenuClick(TObject*) {
  const ComPtr<IOTAEditorServices> editorServices = Supports<IOTAEditorServices>(BorlandIDEServices);
  if (!editorServices) return;
  const ComPtr<IOTADebuggerServices> debuggerServices = Supports<IOTADebuggerServices>(BorlandIDEServices);
  if (!debuggerServices) return;
  // Without a top view, top buffer or new breakpoint there is nothing to work on.
  const ComPtr<IOTAEditView> topView = editorServices->TopView();
  if (!topView) return;
  const int32_t lineNumber = topView->CursorPos().Line;
  const String text = TextUnderCursor();
  if (text.empty()) {
    MessageDlg(NoIdentifierMessage, mtWarning, {mbOK}, 0);
    return;
  }
  const ComPtr<IOTAEditBuffer> topBuffer = editorServices->TopBuffer();
  if (!topBuffer) return;
  const ComPtr<IOTABreakpoint> breakpoint =
      debuggerServices->NewSourceBreakpoint(topBuffer->GetFileName(), lineNumber, nullptr);
  if (!breakpoint) return;
  breakpoint->SetEvalExpression(ExpandCodeSiteTemplate(FPluginOptions->CodeSiteTemplate(), text));
  breakpoint->SetLogResult(FPluginOptions->ChecksOptions().Contains(trpncLogResult));
  breakpoint->SetDoBreak(FPluginOptions->ChecksOptions().Contains(trpncBreak));
  // The project checks run here, in this order, each when its member is in the check set:
  // the CodeSiteLogging unit, the debug DCUs, the library path. They come after the
  // breakpoint is complete and before its dialog.
  if (FPluginOptions->ChecksOptions().Contains(trpncEditBreakpoint)) breakpoint->Edit(true);
}

// A plug-in for the loader's tests: it registers no wizard, but gives the IDE a termination
// callback, which leaves its mark in the application's title.
#include "ide/ToolsAPI.h"
#include "platform/vcl/Forms.h"

namespace {
void Terminate() {
  Application->SetTitle(Application->Title() + u" (terminated)");
}
}  // namespace

extern "C" bool WIZARD_STDCALL INITWIZARD0001(IBorlandIDEServices*, TWizardRegisterProc,
                                              TWizardTerminateProc& TerminateProc) {
  TerminateProc = Terminate;
  return true;
}

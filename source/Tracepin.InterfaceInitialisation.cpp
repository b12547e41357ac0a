// The library's entry point, which the IDE calls once when it loads the library.
#include "ide/ToolsAPI.h"
#include "source/Tracepin.Wizard.h"

// Gives the IDE the wizard through RegisterProc; the IDE's reference is the wizard's
// lifetime. The result tells whether the IDE passed its services.
extern "C" bool WIZARD_STDCALL INITWIZARD0001(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                              TWizardTerminateProc& Terminate) {
  (void)Terminate;  // the plug-in registers no termination callback
  const bool result = Services != nullptr;
  const ComPtr<IOTAWizard> wizard(new TTRPNWizard());
  RegisterProc(wizard.get());
  return result;
}

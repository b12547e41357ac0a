// The library's entry point, which the IDE calls once when it loads the library.
#include "ide/ToolsAPI.h"
#include "source/Tracepin.Wizard.h"

// Gives the IDE the wizard through RegisterProc; the IDE's reference is the wizard's
// lifetime. The result tells whether the IDE passed its services.
extern "C" bool WIZARD_STDCALL INITWIZARD0001(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                              TWizardTerminateProc& Terminate) {
  (void)Terminate;  // the plug-in registers no termination callback
  const bool result = Services != nullptr;
  ComPtr<IOTAWizard> wizard(new TTRPNWizard());
  // Released by reset, not by the destructor: should the IDE not have kept the wizard,
  // an error of its shut-down must pass to the IDE, not end the process.
  try {
    RegisterProc(wizard.get());
  } catch (...) {
    // The registration's error is the one the IDE gets; one of the shut-down that follows
    // cannot be raised beside it.
    try {
      wizard.reset();
    } catch (...) {
    }
    throw;
  }
  wizard.reset();
  return result;
}

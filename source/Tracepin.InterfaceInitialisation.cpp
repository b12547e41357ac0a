#include "ide/ToolsAPI.h"

extern "C" bool WIZARD_STDCALL INITWIZARD0001(IBorlandIDEServices* Services, TWizardRegisterProc RegisterProc,
                                              TWizardTerminateProc& Terminate) {
  (void)RegisterProc;
  (void)Terminate;
  return Services != nullptr;
}

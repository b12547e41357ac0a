// What a long run needs from idehost: the memory in use, and the IDE's own actions that let
// go of what the user made (the breakpoint list's "delete all", the message view's "clear")
// and of the host's records, so that what stays allocated is what the plug-in kept.
#include "host/HostFeature.h"
#include "host/IDE.h"
#include "host/Projects.h"
#include "host/ScriptRunner.h"
#include "platform/win32/HeapUsage.h"

namespace idehost {

namespace {

class TSoakCommands : public THostFeature {
 public:
  explicit TSoakCommands(TIDEHost& IDE) : ide_(IDE) {}

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define("memory", "memory (the heap's bytes in use)", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      ide_.Out() << "memory " << HeapBytesInUse() << " bytes in use\n";
    });
    Runner.Define("delete-breakpoints", "delete-breakpoints", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      ide_.Editor().Debugger().Clear();
    });
    Runner.Define("clear-messages", "clear-messages", [this](const TScriptLine& line) {
      ExpectWords(line, 0);
      ide_.Editor().Messages().Clear();
    });
    Runner.Define("clear-records", "clear-records (what readers and project options were asked)",
                  [this](const TScriptLine& line) {
                    ExpectWords(line, 0);
                    ClearRecords();
                  });
  }

 private:
  // The host keeps a record of every read and every option asked for, for its tests; a long
  // run lets go of it like of the breakpoints.
  void ClearRecords() {
    TModuleServices& modules = ide_.Editor().Modules();
    for (int32_t m = 0; m < modules.GetModuleCount(); ++m) {
      const ComPtr<IOTAModule> module = modules.GetModule(m);
      for (int32_t e = 0; e < module->GetModuleFileCount(); ++e)
        if (auto* buffer = dynamic_cast<TEditBuffer*>(module->GetModuleFileEditor(e).get()))
          buffer->ClearReadRequests();
      if (const ComPtr<IOTAProject> project = Supports<IOTAProject>(module))
        if (auto* options = dynamic_cast<TProjectOptions*>(project->ProjectOptions().get()))
          options->ClearValueRequests();
    }
  }

  TIDEHost& ide_;
};

const bool Registered = RegisterHostFeature<TSoakCommands>("soak");

}  // namespace

}  // namespace idehost

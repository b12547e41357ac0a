// What a long run needs from idehost: the memory in use, and the IDE's own actions that let
// go of what the user made (the breakpoint list's "delete all", the message view's "clear")
// and of the host's records, so that what stays allocated is what the plug-in kept.
#include "host/features/HostFeature.h"
#include "host/script/ScriptRunner.h"
#include "host/services/Projects.h"
#include "platformhost/HeapUsage.h"

namespace idehost {

namespace {

class TSoakFeature : public THostFeature {
 public:
  explicit TSoakFeature(TIDEFace& IDE) : ide_(IDE) {}

  void DefineCommands(TScriptRunner& Runner) override {
    Runner.Define(TCommand("memory").Remark("the heap's bytes in use"), [this](const TArguments&) {
      ide_.Out() << "memory " << HeapBytesInUse() << " bytes in use\n";
    });
    Runner.Define(TCommand("delete-breakpoints").PageMay(), [this](const TArguments&) {
      ide_.Services().Debugger().Clear();
    });
    Runner.Define(TCommand("clear-messages").PageMay(), [this](const TArguments&) {
      ide_.Services().Messages().Clear();
    });
    Runner.Define(TCommand("clear-records").Remark("what readers and project options were asked"),
                  [this](const TArguments&) {
                    ClearRecords(ide_.Services());
                  });
  }

 private:
  TIDEFace& ide_;
};

}  // namespace

std::unique_ptr<THostFeature> MakeSoakFeature(TIDEFace& IDE) {
  return std::make_unique<TSoakFeature>(IDE);
}

}  // namespace idehost

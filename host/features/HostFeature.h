// A part of the IDE that a feature of idehost adds: its services, its script commands and
// what it does as the IDE starts and shuts down. Features register themselves, so the
// IDE's core needs no edit for a new one.
#pragma once

#include <memory>
#include <vector>

namespace idehost {

class TIDEHost;
class TScriptRunner;

class THostFeature {
 public:
  virtual ~THostFeature() = default;
  virtual void DefineCommands(TScriptRunner& Runner) { (void)Runner; }
  // After the hive is read and the project opened, before the plug-ins are entered.
  virtual void Starting() {}
  // After every plug-in's entry point ran.
  virtual void Started() {}
  // After the plug-ins' wizards are released, before their libraries are unloaded.
  virtual void WizardsReleased() {}
};

using THostFeatureFactory = std::unique_ptr<THostFeature> (*)(TIDEHost& IDE);

// Every TIDEHost is built with each registered feature, in the order of their names.
bool RegisterHostFeature(const char* Name, THostFeatureFactory Factory);
// The same for a feature made from the IDE alone; at namespace scope in the feature's .cpp:
//   const bool Registered = RegisterHostFeature<TOptionsDialogFeature>("options");
template <class Feature>
bool RegisterHostFeature(const char* Name) {
  return RegisterHostFeature(
      Name, [](TIDEHost& IDE) -> std::unique_ptr<THostFeature> { return std::make_unique<Feature>(IDE); });
}

std::vector<std::unique_ptr<THostFeature>> MakeHostFeatures(TIDEHost& IDE);

}  // namespace idehost

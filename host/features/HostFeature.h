// A part of the IDE that a feature of idehost adds: its services, its script commands and
// what it does as the IDE starts, as the plug-ins are released and as it shuts down.
// HostFeature.cpp lists every feature, in the order the IDE brings them up.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace idehost {

class TIDEHost;
class TScriptRunner;

// Something the plug-ins left behind: printed as "leftover KIND DETAIL" at shut-down.
struct TLeftover {
  std::string Kind;  // object, page, about, menu-item, timers, registry-keys, bitmaps
  std::string Detail;
  friend bool operator==(const TLeftover&, const TLeftover&) = default;
};

class THostFeature {
 public:
  virtual ~THostFeature() = default;
  virtual void DefineCommands(TScriptRunner& Runner) { (void)Runner; }
  // After the hive is read, before the plug-ins are entered; in the list's order.
  virtual void Starting() {}
  // After every plug-in's entry point ran; in the list's order.
  virtual void Started() {}

  // Releasing the plug-ins, in two steps, each taken by every feature before the next:
  // 1. After their wizards are released: sees what the plug-ins left, before anything is
  //    let go of.
  virtual void WizardsReleased() {}
  // 2. Then, in the list's reverse order, before their libraries are unloaded: lets go of all
  //    this feature holds of theirs, so that nothing calls into their code afterwards.
  virtual void ReleasePlugins() {}

  // What the plug-ins still have registered with this feature, one leftover each; asked
  // while nothing is let go of yet.
  virtual void AddRegistrations(std::vector<TLeftover>& Out) const { (void)Out; }
};

// Every feature of the IDE, made for it in the order of the list.
std::vector<std::unique_ptr<THostFeature>> MakeHostFeatures(TIDEHost& IDE);

// Each feature's maker, defined in the feature's own file.
std::unique_ptr<THostFeature> MakeRegistryFeature(TIDEHost& IDE);
std::unique_ptr<THostFeature> MakeBrandingFeature(TIDEHost& IDE);
std::unique_ptr<THostFeature> MakeOptionsFeature(TIDEHost& IDE);
std::unique_ptr<THostFeature> MakeProjectsFeature(TIDEHost& IDE);
std::unique_ptr<THostFeature> MakeEditorFeature(TIDEHost& IDE);
std::unique_ptr<THostFeature> MakeSoakFeature(TIDEHost& IDE);
std::unique_ptr<THostFeature> MakeLeftoversFeature(TIDEHost& IDE);

}  // namespace idehost

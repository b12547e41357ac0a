// A part of the IDE that a feature of idehost adds: its services, its script commands and
// what it does as the IDE starts, as the plug-ins are released and as it shuts down.
// HostFeature.cpp lists every feature, in the order the IDE brings them up.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "host/face/IDEFace.h"
#include "host/files/HiveStore.h"

namespace idehost {

class TScriptRunner;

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
  // What this feature holds open that another front end draws too.
  virtual void AddToView(TIDEView& View) const { (void)View; }
};

// The registry feature's own: the current user's hive, the store that keeps it and its file.
struct TRegistryParts {
  const TRegistryHive& Hive;
  THiveStore& Store;
  const std::filesystem::path& File;
};

// What one feature alone uses: the list hands each part to its maker only, not to every feature.
struct THostParts {
  TRegistryParts Registry;
  TProcessBindings& Bindings;  // the branding feature binds the splash screen services
};

// Every feature of the IDE, made for it in the order of the list.
std::vector<std::unique_ptr<THostFeature>> MakeHostFeatures(TIDEFace& IDE, const THostParts& Parts);

// Each feature's maker, defined in the feature's own file.
std::unique_ptr<THostFeature> MakeRegistryFeature(TIDEFace& IDE, const TRegistryParts& Registry);
std::unique_ptr<THostFeature> MakeBrandingFeature(TIDEFace& IDE, TProcessBindings& Bindings);
std::unique_ptr<THostFeature> MakeOptionsFeature(TIDEFace& IDE);
std::unique_ptr<THostFeature> MakeProjectsFeature(TIDEFace& IDE);
std::unique_ptr<THostFeature> MakeEditorFeature(TIDEFace& IDE);
std::unique_ptr<THostFeature> MakeSoakFeature(TIDEFace& IDE);
std::unique_ptr<THostFeature> MakeLeftoversFeature(TIDEFace& IDE);

}  // namespace idehost

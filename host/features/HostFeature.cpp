#include "host/features/HostFeature.h"

namespace idehost {

std::vector<std::unique_ptr<THostFeature>> MakeHostFeatures(TIDEFace& IDE, const THostParts& Parts) {
  std::vector<std::unique_ptr<THostFeature>> features;
  // First, as the hive is the first thing the IDE reads.
  features.push_back(MakeRegistryFeature(IDE, Parts.Registry));
  // The splash screen is up before the first plug-in is entered and closes once all were.
  features.push_back(MakeBrandingFeature(IDE, Parts.Bindings));
  // The page register is offered before a plug-in's entry point looks for it, and the open
  // dialog closes before the plug-ins' code goes.
  features.push_back(MakeOptionsFeature(IDE));
  // The project of the command line is open before the plug-ins are entered.
  features.push_back(MakeProjectsFeature(IDE));
  // Commands only, with no step in the IDE's life: their place changes nothing.
  features.push_back(MakeEditorFeature(IDE));
  features.push_back(MakeSoakFeature(IDE));
  // Last: it counts the resources open once every other feature has started, so what the IDE
  // opened itself is not held against the plug-ins; and, letting go first, its held wizards
  // go while the other features still hold what the plug-ins may unregister as they go.
  features.push_back(MakeLeftoversFeature(IDE));
  return features;
}

}  // namespace idehost

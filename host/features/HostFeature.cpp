#include "host/features/HostFeature.h"

#include <map>
#include <string>

namespace idehost {

namespace {
std::map<std::string, THostFeatureFactory>& Factories() {
  static std::map<std::string, THostFeatureFactory> factories;
  return factories;
}
}  // namespace

bool RegisterHostFeature(const char* Name, THostFeatureFactory Factory) {
  Factories()[Name] = Factory;
  return true;
}

std::vector<std::unique_ptr<THostFeature>> MakeHostFeatures(TIDEHost& IDE) {
  std::vector<std::unique_ptr<THostFeature>> features;
  for (const auto& [name, factory] : Factories()) features.push_back(factory(IDE));
  return features;
}

}  // namespace idehost

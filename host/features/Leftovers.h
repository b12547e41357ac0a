// What plug-ins leave behind once their wizards are released: counted objects of their own
// code still alive, registrations the IDE still holds for them, and platform resources they
// did not give back. idehost prints each as "leftover KIND DETAIL" at shut-down.
#pragma once

#include <string>
#include <vector>

namespace idehost {

class TIDEHost;

struct TLeftover {
  std::string Kind;  // object, page, about, menu-item, timers, registry-keys, bitmaps
  std::string Detail;
  friend bool operator==(const TLeftover&, const TLeftover&) = default;
};

// The platform resources open at a moment, the IDE's own bitmaps left out; taken before any
// plug-in runs, so what the host itself holds is not counted against the plug-ins.
struct TResourceCounts {
  size_t Timers = 0;
  size_t RegistryKeys = 0;
  size_t Bitmaps = 0;
};
TResourceCounts CountResources(TIDEHost& IDE);

// Everything the loaded plug-ins left, compared with Baseline. Call after their wizards were
// released and before their libraries are unloaded: it asks their objects for names.
std::vector<TLeftover> FindLeftovers(TIDEHost& IDE, const TResourceCounts& Baseline);

}  // namespace idehost

/*
 * Keeps the host in one atomic pointer, which threads may read while another replaces it.
 */
#include "platform/rtl/PlatformHost.h"

#include <atomic>

namespace {
std::atomic<TPlatformHost*> installedHost{nullptr};
}  // namespace

void SetPlatformHost(TPlatformHost* Host) {
  installedHost.store(Host);
}

TPlatformHost* PlatformHost() {
  return installedHost.load();
}

// The hosting side's answer to the platform: what the platform tells it is counted here, and
// what the stand-in asks is kept here. Installed into the platform at its first use, so it
// counts the objects made from then on.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platformhost/CurrentUserHive.h"
#include "platform/rtl/PlatformHost.h"

class THostedPlatform final : public TPlatformHost {
 public:
  static THostedPlatform& Instance();
  THostedPlatform(const THostedPlatform&) = delete;
  THostedPlatform& operator=(const THostedPlatform&) = delete;

  void ObjectMade(TPlatformObject Kind, const void* Object) override;
  void ObjectFreed(TPlatformObject Kind, const void* Object) override;
  size_t LiveCount(TPlatformObject Kind) const;
  // Oldest first.
  std::vector<const void*> Live(TPlatformObject Kind) const;

  TBoundHive CurrentUserHive() const override;
  void BindCurrentUserHive(TRegistryHive* Hive);

  bool RegistryCallFails(TRegistryCall Call) override;
  void SetRegistryFailure(TRegistryCalls Failing, uint32_t Skip);

  uint32_t SystemCodePage() const override;
  void SetSystemCodePage(uint32_t CodePage);

  void RegistryKeyOpening() override;
  void RegistryKeyFlushed() override;
  void SetRegistryKeeper(TRegistryKeeper* Keeper);

 private:
  THostedPlatform();
  ~THostedPlatform() override;

  // Each live object with the order it was made in; an object freed that was made before
  // the installation is none of these.
  using TLiveObjects = std::unordered_map<const void*, uint64_t>;
  mutable std::mutex lock_;
  // One map a kind of TPlatformObject, the timers last.
  std::array<TLiveObjects, static_cast<size_t>(TPlatformObject::poTimer) + 1> live_;
  uint64_t made_ = 0;
  TBoundHive hive_;
  TRegistryCalls failing_;
  uint32_t skip_ = 0;
  std::atomic<uint32_t> codePage_{1252};
  // Called outside lock_: the keeper reads and writes files, and may be slow.
  std::atomic<TRegistryKeeper*> keeper_{nullptr};
};

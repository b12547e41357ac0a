#include "platformhost/HostedPlatform.h"

#include <algorithm>

namespace {

size_t Index(TPlatformObject kind) {
  return static_cast<size_t>(kind);
}

}  // namespace

THostedPlatform& THostedPlatform::Instance() {
  static THostedPlatform instance;
  return instance;
}

THostedPlatform::THostedPlatform() {
  SetPlatformHost(this);
}

THostedPlatform::~THostedPlatform() {
  SetPlatformHost(nullptr);
}

void THostedPlatform::ObjectMade(TPlatformObject Kind, const void* Object) {
  const std::lock_guard guard(lock_);
  live_.at(Index(Kind)).emplace(Object, ++made_);
}

void THostedPlatform::ObjectFreed(TPlatformObject Kind, const void* Object) {
  const std::lock_guard guard(lock_);
  live_.at(Index(Kind)).erase(Object);
}

size_t THostedPlatform::LiveCount(TPlatformObject Kind) const {
  const std::lock_guard guard(lock_);
  return live_.at(Index(Kind)).size();
}

std::vector<const void*> THostedPlatform::Live(TPlatformObject Kind) const {
  std::vector<std::pair<uint64_t, const void*>> byAge;
  {
    const std::lock_guard guard(lock_);
    for (const auto& [object, made] : live_.at(Index(Kind))) byAge.emplace_back(made, object);
  }
  std::sort(byAge.begin(), byAge.end());
  std::vector<const void*> objects;
  objects.reserve(byAge.size());
  for (const auto& entry : byAge) objects.push_back(entry.second);
  return objects;
}

TBoundHive THostedPlatform::CurrentUserHive() const {
  const std::lock_guard guard(lock_);
  return hive_;
}

void THostedPlatform::BindCurrentUserHive(TRegistryHive* Hive) {
  const std::lock_guard guard(lock_);
  hive_ = {Hive, hive_.Generation + 1};
}

bool THostedPlatform::RegistryCallFails(TRegistryCall Call) {
  const std::lock_guard guard(lock_);
  if (!failing_.Contains(Call)) return false;
  if (skip_ == 0) return true;
  --skip_;
  return false;
}

void THostedPlatform::SetRegistryFailure(TRegistryCalls Failing, uint32_t Skip) {
  const std::lock_guard guard(lock_);
  failing_ = Failing;
  skip_ = Skip;
}

void THostedPlatform::RegistryKeyOpening() {
  if (TRegistryKeeper* keeper = keeper_.load()) keeper->Opening();
}

void THostedPlatform::RegistryKeyFlushed() {
  if (TRegistryKeeper* keeper = keeper_.load()) keeper->Flush();
}

void THostedPlatform::SetRegistryKeeper(TRegistryKeeper* Keeper) {
  keeper_ = Keeper;
}

uint32_t THostedPlatform::SystemCodePage() const {
  return codePage_.load();
}

void THostedPlatform::SetSystemCodePage(uint32_t CodePage) {
  codePage_.store(CodePage);
}

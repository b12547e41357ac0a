// The stand-in's binding: the registry calls work on the bound hive itself.
#include "platformhost/CurrentUserHive.h"

#include "platformhost/HostedPlatform.h"

void SetCurrentUserHive(TRegistryHive* Hive) {
  THostedPlatform::Instance().BindCurrentUserHive(Hive);
}

void PublishCurrentUserHive() {}

void RefreshCurrentUserHive() {}

void SetRegistryKeeper(TRegistryKeeper* Keeper) {
  THostedPlatform::Instance().SetRegistryKeeper(Keeper);
}

size_t OpenRegistryKeyCount() {
  return THostedPlatform::Instance().LiveCount(TPlatformObject::poRegistryKey);
}

void SetRegistryFailure(TRegistryCalls Failing, uint32_t Skip) {
  THostedPlatform::Instance().SetRegistryFailure(Failing, Skip);
}

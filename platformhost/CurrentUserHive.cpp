#include "platformhost/CurrentUserHive.h"

#include "platformhost/HostedPlatform.h"

TRegistryHive* CurrentUserHive() {
  return THostedPlatform::Instance().CurrentUserHive().Hive;
}

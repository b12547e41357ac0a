/*
 * Returns just the hive of THostedPlatform's binding, leaving out its generation.
 */
#include "hosting/CurrentUserHive.h"

#include "hosting/HostedPlatform.h"

TRegistryHive* CurrentUserHive() {
  return THostedPlatform::Instance().CurrentUserHive().Hive;
}

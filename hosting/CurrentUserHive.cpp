#include "hosting/CurrentUserHive.h"

TRegistryHive* CurrentUserHive() {
  return THostedPlatform::Instance().CurrentUserHive().Hive;
}

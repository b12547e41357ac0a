// The stand-in's binding: the registry calls work on the bound hive itself.
#include "platform/win32/RegistryHive.h"

namespace {

TRegistryHive* currentUserHive = nullptr;
uint64_t hiveGeneration = 0;

}  // namespace

void SetCurrentUserHive(TRegistryHive* Hive) {
  currentUserHive = Hive;
  ++hiveGeneration;
}

TRegistryHive* CurrentUserHive() {
  return currentUserHive;
}

uint64_t CurrentUserHiveGeneration() {
  return hiveGeneration;
}

void PublishCurrentUserHive() {}

void RefreshCurrentUserHive() {}

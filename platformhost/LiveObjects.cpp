#include "platformhost/LiveObjects.h"

#include "platformhost/HostedPlatform.h"

std::vector<const TInterfacedObject*> LiveInterfacedObjects() {
  std::vector<const TInterfacedObject*> objects;
  for (const void* object : THostedPlatform::Instance().Live(TPlatformObject::poInterfaced))
    objects.push_back(static_cast<const TInterfacedObject*>(object));
  return objects;
}

size_t LiveInterfacedObjectCount() {
  return THostedPlatform::Instance().LiveCount(TPlatformObject::poInterfaced);
}

size_t LiveTimerCount() {
  return THostedPlatform::Instance().LiveCount(TPlatformObject::poTimer);
}

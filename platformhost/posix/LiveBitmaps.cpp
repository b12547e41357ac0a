#include "platformhost/HostedPlatform.h"
#include "platformhost/LiveObjects.h"

size_t LiveBitmapCount() {
  return THostedPlatform::Instance().LiveCount(TPlatformObject::poBitmap);
}

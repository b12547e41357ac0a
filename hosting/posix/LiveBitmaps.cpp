/*
 * Counts bitmaps from the creations and deletions reported to THostedPlatform.
 */
#include "hosting/HostedPlatform.h"
#include "hosting/LiveObjects.h"

size_t LiveBitmapCount() {
  return THostedPlatform::Instance().LiveCount(TPlatformObject::poBitmap);
}

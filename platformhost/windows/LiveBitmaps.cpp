#include "platformhost/LiveObjects.h"
#include "platform/winapi/Windows.h"

size_t LiveBitmapCount() {
  return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

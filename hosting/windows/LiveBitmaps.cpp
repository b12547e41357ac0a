/*
 * Counts the process's open GDI objects of every kind.
 */
#include "hosting/LiveObjects.h"
#include "platform/win32/Windows.h"

size_t LiveBitmapCount() {
  return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
}

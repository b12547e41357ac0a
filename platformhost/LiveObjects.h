// The platform's objects alive now, so the host can name those a plug-in leaves. Each count
// covers the objects made since the hosting side was first used.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/rtl/System.h"

// The counted objects, oldest first. The pointers are valid until one of them is released.
std::vector<const TInterfacedObject*> LiveInterfacedObjects();
size_t LiveInterfacedObjectCount();
// Timers created and not yet freed.
size_t LiveTimerCount();
// Bitmap objects created and not yet deleted; on Windows, which counts every GDI object of
// the process and not bitmaps alone, the system's count (Wine counts none).
size_t LiveBitmapCount();

// How much of the process's heap is in use, for runs that watch memory over time.
#pragma once

#include <cstddef>

// The bytes of the C++ heap's blocks in use; under AddressSanitizer its allocator's own count,
// since the freed blocks it holds back are no one's.
size_t HeapBytesInUse();

// Bytes held through operator new, counted by the benchmark's own replacement of the global
// allocation functions, so one click's peak can be read beside its time.
#pragma once

#include <cstddef>

// Bytes allocated and not yet freed, as the allocator rounds them.
size_t LiveAllocatedBytes();
// The most bytes live at once since the last ResetAllocationPeak.
size_t PeakAllocatedBytes();
void ResetAllocationPeak();

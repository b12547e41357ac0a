#include "platformhost/HeapUsage.h"

#include <malloc.h>

size_t HeapBytesInUse() {
  // The C run time's heap, walked block by block.
  size_t used = 0;
  _HEAPINFO block{};
  while (_heapwalk(&block) == _HEAPOK)
    if (block._useflag == _USEDENTRY) used += block._size;
  return used;
}

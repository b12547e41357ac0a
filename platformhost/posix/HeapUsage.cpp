#include "platformhost/HeapUsage.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TRACEPIN_ASAN 1
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(TRACEPIN_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

/*
 * Replaces the global operator new and delete so that the bytes held are counted as they come and
 * go. The throwing and nothrow forms pass their block through Counted, which raises the live total
 * and then the peak, and the deletes go through Release, which lowers the total. Both counters are
 * process-wide atomics.
 */
#include "bench/AllocationCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> live{0};
std::atomic<size_t> peak{0};

void* Counted(void* block) {
  if (!block) throw std::bad_alloc();
  // fetch_add returns the total before this block, so its size is added again.
  const size_t now =
      live.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) + malloc_usable_size(block);
  size_t seen = peak.load(std::memory_order_relaxed);
  // A failed exchange reloads seen, so the loop ends once the peak is stored or another thread's
  // is as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return block;
}

void Release(void* block) {
  if (!block) return;
  // The size must be read before free, and by the same measure Counted added, or the total drifts.
  live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

// operator new must not return null for a zero size.
void* Allocate(size_t size) {
  return Counted(std::malloc(size ? size : 1));
}
void* AllocateAligned(size_t size, std::align_val_t alignment) {
  const auto align = static_cast<size_t>(alignment);
  // aligned_alloc gets a multiple of the alignment: 100 bytes at 64 become 128.
  return Counted(std::aligned_alloc(align, (size + align - 1) / align * align));
}

}  // namespace

size_t LiveAllocatedBytes() {
  return live.load(std::memory_order_relaxed);
}
size_t PeakAllocatedBytes() {
  return peak.load(std::memory_order_relaxed);
}
void ResetAllocationPeak() {
  // Starts from what is live, not zero, as those blocks still count.
  peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void* operator new(size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, alignment);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  void* block = std::malloc(size ? size : 1);
  // Null is caught here because Counted would throw out of a noexcept function.
  return block ? Counted(block) : nullptr;
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
// The size passed in is ignored; Release asks the allocator.
void operator delete(void* block, size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, size_t) noexcept {
  Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept {
  Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}

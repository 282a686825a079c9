/*
 * Counts matching heap allocations while armed and picks the nth one to fail.
 */
#include "platform/alloc_faults.h"

#include <atomic>

namespace ks::plat {
namespace {

// failAt 0 is unarmed.
std::atomic<uint32_t> failAt{0};
std::atomic<Handle> failHeap{nullptr};
std::atomic<uint32_t> counted{0};

}  // namespace

bool injectedFailure(Handle heap) {
  const uint32_t at = failAt.load(std::memory_order_acquire);
  if (at == 0) return false;
  const Handle only = failHeap.load(std::memory_order_relaxed);
  if (only != nullptr && only != heap) return false;
  // With at = 3 the third call matches (2 + 1); later calls count past it.
  return counted.fetch_add(1) + 1 == at;
}

void FailNthAllocation(uint32_t n, Handle heap) {
  // Disarm first and store n last: a thread that sees n also sees the new heap.
  failAt.store(0, std::memory_order_release);
  failHeap.store(heap, std::memory_order_relaxed);
  counted.store(0, std::memory_order_relaxed);
  failAt.store(n, std::memory_order_release);
}

uint32_t CountedAllocations() {
  return counted.load();
}

}  // namespace ks::plat

// Heaps on Windows: the system heap functions.
#include <windows.h>

#include <atomic>

#include "platform/platform.h"

namespace ks::plat {
namespace {
// The allocation fault switch: failAt 0 is unarmed.
std::atomic<uint32_t> failAt{0};
std::atomic<Handle> failHeap{nullptr};
std::atomic<uint32_t> counted{0};

bool injectedFailure(Handle heap) {
  const uint32_t at = failAt.load(std::memory_order_acquire);
  if (at == 0) return false;
  const Handle only = failHeap.load(std::memory_order_relaxed);
  if (only != nullptr && only != heap) return false;
  return counted.fetch_add(1) + 1 == at;
}
}  // namespace

Handle GetProcessHeap() {
  return ::GetProcessHeap();
}

Handle HeapCreate(uint32_t options, size_t initialSize, size_t maximumSize) {
  return ::HeapCreate(options, initialSize, maximumSize);
}

void* HeapAlloc(Handle heap, uint32_t flags, size_t n) {
  if (heap == nullptr || injectedFailure(heap)) return nullptr;
  return ::HeapAlloc(heap, flags, n);
}

void* HeapReAlloc(Handle heap, uint32_t flags, void* p, size_t n) {
  if (heap == nullptr || p == nullptr || injectedFailure(heap)) return nullptr;
  return ::HeapReAlloc(heap, flags, p, n);
}

bool HeapFree(Handle heap, uint32_t flags, void* p) {
  if (p == nullptr) return true;
  return ::HeapFree(heap, flags, p) != FALSE;
}

size_t HeapSize(Handle heap, uint32_t flags, const void* p) {
  return ::HeapSize(heap, flags, p);
}

bool HeapDestroy(Handle heap) {
  if (heap == nullptr || heap == ::GetProcessHeap()) return false;
  return ::HeapDestroy(heap) != FALSE;
}

void FailNthAllocation(uint32_t n, Handle heap) {
  failAt.store(0, std::memory_order_release);
  failHeap.store(heap, std::memory_order_relaxed);
  counted.store(0, std::memory_order_relaxed);
  failAt.store(n, std::memory_order_release);
}

uint32_t CountedAllocations() {
  return counted.load();
}

}  // namespace ks::plat

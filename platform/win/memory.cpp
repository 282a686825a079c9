// Heaps on Windows: the system heap functions.
#include <windows.h>

#include "platform/alloc_faults.h"
#include "platform/platform.h"

namespace ks::plat {
namespace {}  // namespace

// Passes heap work to the system, except that injectedFailure can make HeapAlloc and HeapReAlloc
// return null before the system is asked. A block must go back to the heap it came from.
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
  // On null the old block stays allocated and unchanged, and the caller still owns it.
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
  // The process heap is shared by the whole process, so it is refused.
  if (heap == nullptr || heap == ::GetProcessHeap()) return false;
  return ::HeapDestroy(heap) != FALSE;
}

}  // namespace ks::plat

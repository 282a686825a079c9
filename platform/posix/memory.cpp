// Heaps on POSIX: every heap is the C allocator, so sanitizers see each block.
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "platform/platform.h"

namespace plat {
namespace {
int processHeapTag;
int createdHeapTag;
}  // namespace

Handle GetProcessHeap() { return &processHeapTag; }

Handle HeapCreate(uint32_t, size_t, size_t) { return &createdHeapTag; }

void* HeapAlloc(Handle heap, uint32_t flags, size_t n) {
  if (heap == nullptr) return nullptr;
  if (n == 0) n = 1;
  return (flags & kHeapZeroMemory) ? calloc(1, n) : malloc(n);
}

void* HeapReAlloc(Handle heap, uint32_t flags, void* p, size_t n) {
  if (heap == nullptr || p == nullptr) return nullptr;
  if (n == 0) n = 1;
  size_t old = malloc_usable_size(p);
  void* q = realloc(p, n);
  if (q != nullptr && (flags & kHeapZeroMemory) && n > old) memset(static_cast<char*>(q) + old, 0, n - old);
  return q;
}

bool HeapFree(Handle, uint32_t, void* p) {
  free(p);
  return true;
}

size_t HeapSize(Handle, uint32_t, const void* p) { return malloc_usable_size(const_cast<void*>(p)); }

}  // namespace plat

// Heaps on POSIX: every heap is the C allocator, so sanitizers see each block. A created heap
// is a small record of its own, so heaps stay distinct handles (the fault switch tells them
// apart) and one that is never destroyed shows up as a leak.
// The bytes a block has beyond the size asked for (malloc's slack) are kept zero, so that
// growing a block with kHeapZeroMemory can zero from the old usable size and still give
// zeros after the old size, also when the block had been shrunk before.
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/alloc_faults.h"
#include "platform/platform.h"

namespace ks::plat {
namespace {
int processHeapTag;

struct CreatedHeap {
  uint32_t options;
};

void zeroSlack(void* p, size_t n) {
  size_t usable = malloc_usable_size(p);
  if (usable > n) memset(static_cast<char*>(p) + n, 0, usable - n);
}

}  // namespace

Handle GetProcessHeap() {
  return &processHeapTag;
}

Handle HeapCreate(uint32_t options, size_t, size_t) {
  auto* h = static_cast<CreatedHeap*>(malloc(sizeof(CreatedHeap)));
  if (h != nullptr) h->options = options;
  return h;
}

void* HeapAlloc(Handle heap, uint32_t flags, size_t n) {
  if (heap == nullptr || injectedFailure(heap)) return nullptr;
  if (n == 0) n = 1;
  if (flags & kHeapZeroMemory) return calloc(1, n);
  void* p = malloc(n);
  if (p != nullptr) zeroSlack(p, n);
  return p;
}

void* HeapReAlloc(Handle heap, uint32_t flags, void* p, size_t n) {
  if (heap == nullptr || p == nullptr || injectedFailure(heap)) return nullptr;
  if (n == 0) n = 1;
  size_t old = malloc_usable_size(p);
  void* q = realloc(p, n);
  if (q == nullptr) return nullptr;
  if ((flags & kHeapZeroMemory) && n > old) memset(static_cast<char*>(q) + old, 0, n - old);
  zeroSlack(q, n);
  return q;
}

bool HeapFree(Handle, uint32_t, void* p) {
  free(p);
  return true;
}

size_t HeapSize(Handle, uint32_t, const void* p) {
  return malloc_usable_size(const_cast<void*>(p));
}

bool HeapDestroy(Handle heap) {
  if (heap == nullptr || heap == GetProcessHeap()) return false;
  free(heap);
  return true;
}

}  // namespace ks::plat

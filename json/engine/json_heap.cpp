#include "json/engine/json_heap.h"

plat::Handle JsonHeap = nullptr;

void createJsonHeap() {
  if (JsonHeap == nullptr) JsonHeap = plat::HeapCreate(0, 0, 0);
}

void destroyJsonHeap() {
  plat::HeapDestroy(JsonHeap);
  JsonHeap = nullptr;
}

/*
 * Creates and destroys the one process-wide heap behind JsonHeap, where null means none exists.
 */
#include "json/engine/json_heap.h"

namespace ks {

plat::Handle JsonHeap = nullptr;

void createJsonHeap() {
  if (JsonHeap == nullptr) JsonHeap = plat::HeapCreate(0, 0, 0);
}

void destroyJsonHeap() {
  plat::HeapDestroy(JsonHeap);
  JsonHeap = nullptr;
}

}  // namespace ks

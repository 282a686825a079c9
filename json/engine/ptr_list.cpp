// Pointer lists: array items, member order and path segments.
#include "json/engine/ptr_list.h"

#include <cstring>

#include "json/engine/node_records.h"

namespace ks {

namespace {

// Leaves the list unchanged on failure, since the new array is allocated before the old one is let
// go. The + 1 lets a list of capacity 0 grow: 0 becomes 1, 8 becomes 17.
bool listGrow(PtrList* list) {
  if (list->capacity > 0x0FFFFFFF) return false;
  const int32_t cap = 2 * list->capacity + 1;
  auto* items = static_cast<void**>(zalloc(list->heap, sizeof(void*) * static_cast<size_t>(cap)));
  if (items == nullptr) return false;
  if (list->items != nullptr && list->capacity > 0)
    memcpy(items, list->items, sizeof(void*) * static_cast<size_t>(list->capacity));
  // Inline slots share the header's block, so they stay allocated until listFree; only a separate
  // array is released here.
  if (!itemsInline(list)) release(list->heap, list->items);
  list->items = items;
  list->capacity = cap;
  return true;
}

}  // namespace

// Sets only the header fields: the memory at "at" must already have room for capacity slots, and
// the first count of them are the caller's to fill.
PtrList* initList(void* at, plat::Handle heap, int32_t count, int32_t capacity) {
  auto* l = static_cast<PtrList*>(at);
  l->items = inlineItems(l);
  l->heap = heap;
  l->count = count;
  l->capacity = capacity;
  return l;
}

PtrList* listCreate(plat::Handle heap, int32_t n, int32_t capacity) {
  if (heap == nullptr || n < 0 || capacity < 0) return nullptr;
  if (capacity == 0) capacity = kDefaultListCapacity;
  if (n >= capacity) {
    // Checked before doubling, so 2 * n cannot overflow; n = 20 with capacity 16 gives 40.
    if (n > 0x0FFFFFFF) return nullptr;
    capacity = 2 * n;
  }
  if (capacity > 0x1FFFFFFF) return nullptr;
  void* l = zalloc(heap, sizeof(PtrList) + sizeof(void*) * static_cast<size_t>(capacity));
  return l != nullptr ? initList(l, heap, n, capacity) : nullptr;
}

// Returns the new item's index. On -1 nothing was stored and the caller still owns the item, as
// appendMember relies on.
int32_t listAppend(PtrList* list, void* item) {
  if (list == nullptr) return -1;
  if (list->count >= list->capacity && !listGrow(list)) return -1;
  list->items[list->count] = item;
  return list->count++;
}

void* listGet(const PtrList* list, int32_t i) {
  if (list == nullptr || i < 0 || i >= list->count) return nullptr;
  return list->items[i];
}

// i may equal count, which appends.
int32_t listInsertAt(PtrList* list, int32_t i, void* item) {
  if (list == nullptr || i < 0 || i > list->count) return -1;
  if (list->count >= list->capacity && !listGrow(list)) return -1;
  // With count 3 and i = 1, two pointers move up.
  memmove(&list->items[i + 1], &list->items[i],
          sizeof(void*) * static_cast<size_t>(list->count - i));
  list->items[i] = item;
  list->count++;
  return i;
}

// Drops the pointer without freeing what it points to; later items shift down by one index.
bool listRemoveAt(PtrList* list, int32_t i) {
  if (list == nullptr || i < 0 || i >= list->count) return false;
  memmove(&list->items[i], &list->items[i + 1],
          sizeof(void*) * static_cast<size_t>(list->count - i - 1));
  list->items[--list->count] = nullptr;
  return true;
}

// Compares addresses and removes just the first match.
bool listRemoveItem(PtrList* list, const void* item) {
  if (list == nullptr) return false;
  for (int32_t i = 0; i < list->count; i++) {
    if (list->items[i] == item) return listRemoveAt(list, i);
  }
  return false;
}

void listReplaceItem(PtrList* list, const void* oldItem, void* newItem) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->count; i++) {
    if (list->items[i] == oldItem) {
      list->items[i] = newItem;
      return;
    }
  }
}

// Items are not freed, so freePath releases its segments first.
void listFree(PtrList* list) {
  if (list == nullptr) return;
  if (!itemsInline(list)) release(list->heap, list->items);
  release(list->heap, list);
}

}  // namespace ks

// Pointer lists (PtrList, node.h): array items, an object's member order and path segments.
// A list never owns its items. No locks.
#pragma once

#include <cstdint>

#include "json/engine/node.h"

namespace ks {

// count = n zero slots; capacity = the given one (8 when 0), 2n when n >= it. Null when
// n < 0, capacity < 0 or allocation fails. Free with listFree.
PtrList* listCreate(plat::Handle heap, int32_t n, int32_t capacity = kDefaultListCapacity);
// A new list of count zero slots and room for capacity in the zeroed block at `at`, a block
// laid out as node_records.h describes.
PtrList* initList(void* at, plat::Handle heap, int32_t count, int32_t capacity);
int32_t listAppend(PtrList* list, void* item);               // new index, or -1; grows to 2n + 1
void* listGet(const PtrList* list, int32_t i);               // null when out of range
int32_t listInsertAt(PtrList* list, int32_t i, void* item);  // i, or -1
bool listRemoveAt(PtrList* list, int32_t i);
bool listRemoveItem(PtrList* list, const void* item);  // first slot holding item
void listReplaceItem(PtrList* list, const void* oldItem, void* newItem);
// The slots and the record, never the items. Not for a map's order list, which goes with its
// map (a map and its first order slots and buckets are one block).
void listFree(PtrList* list);
inline JsonNode* nodeAt(const PtrList* list, int32_t i) {
  return static_cast<JsonNode*>(listGet(list, i));
}

// Makes node an Array if needed (losing its content) and gives it a list when it has none
// (capacity 8); the list, or null when it cannot be made. node is not null.
inline PtrList* ensureList(JsonNode* node) {
  if (node->kind != kJsonArray) makeArray(node, 0);
  if (node->value.ptr == nullptr) node->value.ptr = listCreate(node->heap, 0, kDefaultListCapacity);
  return node->list();
}

}  // namespace ks

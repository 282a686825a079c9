// Engine-internal: how the engine's records sit in their heap blocks, shared by the node,
// member map and pointer list code. A list is made in one block with its first slot array,
// and a map in one block with its order list, that list's first slots and its first buckets;
// slot and bucket arrays that grow later are blocks of their own, the first ones are freed
// with the record. A part inside a node's block (node_block.h) is freed with its node.
//   list block: [PtrList][capacity slots]
//   map block:  [MemberMap][PtrList order][8 slots][bucketCount buckets]
#pragma once

#include <cstddef>
#include <cstdint>

#include "json/engine/node.h"
#include "json/engine/node_block.h"

namespace ks {

inline void* zalloc(plat::Handle heap, size_t n) {
  return plat::HeapAlloc(heap, plat::kHeapZeroMemory, n);
}
// Frees p unless it lies inside a node's block (it goes with its node).
inline void release(plat::Handle heap, void* p) {
  if (p != nullptr && !inNodeBlock(p)) plat::HeapFree(heap, 0, p);
}

inline void** inlineItems(const PtrList* l) {
  return reinterpret_cast<void**>(const_cast<PtrList*>(l) + 1);
}
inline bool itemsInline(const PtrList* l) {
  return l->items == inlineItems(l);
}
inline PtrList* inlineOrder(const MemberMap* m) {
  return reinterpret_cast<PtrList*>(const_cast<MemberMap*>(m) + 1);
}
inline JsonNode** inlineBuckets(const MemberMap* m) {
  return reinterpret_cast<JsonNode**>(inlineItems(inlineOrder(m)) + kDefaultListCapacity);
}

constexpr size_t mapBlockSize(int32_t buckets) {
  return sizeof(MemberMap) + sizeof(PtrList) + sizeof(void*) * kDefaultListCapacity +
         sizeof(JsonNode*) * static_cast<size_t>(buckets);  // NOLINT(bugprone-sizeof-expression)
}

// appendChild, with the common case (an Array whose list has room) done in place.
inline bool appendItem(JsonNode* array, JsonNode* child) {
  PtrList* l = array->list();
  if (array->kind != kJsonArray || l == nullptr || child == nullptr || l->count >= l->capacity)
    return appendChild(array, child);
  l->items[l->count++] = child;
  child->parent = array;
  return true;
}

}  // namespace ks

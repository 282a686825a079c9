// Reordering of an object's members (its order list) or an array's items. Only the order
// changes: no node is made, copied or freed and the hash buckets are not touched. No lock;
// a caller's comparison runs while the document's lock is held.
#pragma once

#include <cstdint>

#include "json/engine/node.h"

namespace ks {

// Negative when a goes before b, 0 when equal, positive when after. ctx is passed through.
using JsonCompare = int32_t (*)(const JsonNode* a, const JsonNode* b, int32_t flag, void* ctx);

// lstrcmpW (flag 0) or lstrcmpiW (flag non-zero) of a->key and b->key; descending swaps them.
int32_t keyAscending(const JsonNode* a, const JsonNode* b, int32_t flag, void* ctx);
int32_t keyDescending(const JsonNode* a, const JsonNode* b, int32_t flag, void* ctx);

// Quicksort with a median-of-three pivot over items 0 .. count - 1, in place, compare called
// as compare(x, y, flag, ctx). Not stable. Any length without deep recursion.
void sortList(PtrList* list, JsonCompare compare, int32_t flag, void* ctx = nullptr);
// Sorts an Object's members by name (false and nothing changes unless node is an Object with
// a map and an order list). True also for 0 or 1 members.
bool sortByKey(JsonNode* node, bool descending, bool ignoreCase);
// Sorts an Object's order list or an Array's items; anything else is left alone.
void sortWith(JsonNode* node, JsonCompare compare, int32_t flag, void* ctx = nullptr);

}  // namespace ks

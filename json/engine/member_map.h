// Member maps (MemberMap, node.h): an object's members hashed by name with their insertion
// order, and the node operations that add, replace, find and remove members. No locks.
#pragma once

#include <cstdint>

#include "json/engine/node.h"

namespace ks {

// A new empty map with `buckets` buckets (11 when <= 0), load factor 0.75 and an order list of
// capacity 8. Null when any part cannot be allocated. Freed with its node.
MemberMap* mapCreate(plat::Handle heap, int32_t buckets);
// A new empty map (defaults, `buckets` buckets) in the zeroed block at `at` of
// mapBlockSize(buckets) bytes (node_records.h).
MemberMap* initMap(void* at, plat::Handle heap, int32_t buckets);
// Frees a map's parts and record once its members are gone (their names already freed).
void releaseMap(MemberMap* m);

// The member of that name (hash, then case-sensitive lstrcmpW), or null.
JsonNode* findMember(const MemberMap* map, const char16_t* name);
// Same lookup for a name of n units that need not be NUL-terminated.
JsonNode* findMemberUnits(const MemberMap* map, const char16_t* name, int32_t n);
// Links node under the first n units of name. 1: an existing member was replaced in place
// (same order slot, the old name text passes to node; the caller frees the old node);
// 0: added at the end of the order (name copied from map->heap); -1: null map or a failed
// rehash/copy/append (the map is unchanged).
int32_t mapInsert(MemberMap* map, const char16_t* name, int32_t n, JsonNode* node);
// Unlinks the member (its name text is freed); the caller frees the node. False when absent.
bool mapRemove(MemberMap* map, const char16_t* name);
// Makes node an Object if needed (losing its content), creates a null map, and returns the
// member of the first n units of name, adding a Null member when missing. Null on failure.
JsonNode* getOrAddMember(JsonNode* node, const char16_t* name, int32_t n);
// Makes node an Object if needed, sets child->parent and inserts it under the first n units
// of name; an old member of that name is replaced in its place and freed. False only when
// the insert failed (the child is then not attached and still the caller's).
bool putMember(JsonNode* node, const char16_t* name, int32_t n, JsonNode* child);
// Unlinks and frees the member; false when node is not an Object holding it.
bool removeMember(JsonNode* node, const char16_t* name);

// putMember, storing a new member's name in keyRoom (keyUnits units) when it fits.
bool putMemberKeyed(JsonNode* node, const char16_t* name, int32_t n, JsonNode* child,
                    char16_t* keyRoom, int32_t keyUnits);

// Makes node an Object if needed (losing its content) and gives it a map when it has none
// (defaults); the map, or null when it cannot be made. node is not null.
inline MemberMap* ensureMap(JsonNode* node) {
  if (node->kind != kJsonObject) makeObject(node, 0);
  if (node->value.ptr == nullptr) node->value.ptr = mapCreate(node->heap, kDefaultBuckets);
  return node->map();
}

}  // namespace ks

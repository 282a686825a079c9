// Member maps: the hashed members of an Object with their insertion order, and the node
// operations that add, replace, find and remove members.
#include "json/engine/member_map.h"

#include <cstring>

#include "json/engine/node_block.h"
#include "json/engine/node_records.h"
#include "json/engine/ptr_list.h"
#include "json/engine/text.h"

namespace ks {

// A new empty map in the zeroed block at m (mapBlockSize bytes).
MemberMap* initMap(void* at, plat::Handle heap, int32_t buckets) {
  auto* m = static_cast<MemberMap*>(at);
  PtrList* order = inlineOrder(m);
  order->heap = heap;
  order->items = inlineItems(order);
  order->capacity = kDefaultListCapacity;
  m->heap = heap;
  m->buckets = inlineBuckets(m);
  m->bucketCount = buckets;
  m->loadFactor = kDefaultLoadFactor;
  m->threshold = static_cast<int32_t>(static_cast<float>(buckets) * m->loadFactor);
  m->order = order;
  return m;
}

void releaseMap(MemberMap* m) {
  if (m->order == inlineOrder(m)) {
    if (!itemsInline(m->order)) release(m->heap, m->order->items);
  } else {
    listFree(m->order);
  }
  if (m->buckets != inlineBuckets(m)) release(m->heap, m->buckets);
  release(m->heap, m);
}

MemberMap* mapCreate(plat::Handle heap, int32_t buckets) {
  if (heap == nullptr) return nullptr;
  if (buckets <= 0) buckets = kDefaultBuckets;
  if (buckets > 0x0FFFFFFF) return nullptr;
  void* m = zalloc(heap, mapBlockSize(buckets));
  return m != nullptr ? initMap(m, heap, buckets) : nullptr;
}

namespace {

bool namesEqual(const char16_t* key, const char16_t* name) {
  return plat::lstrcmpW(key, name) == 0;
}

// Name of n units as a NUL-terminated text for lstrcmpW. Uses buf when it fits, else a heap
// block that the caller frees when it differs from buf.
constexpr int32_t kNameBuf = 128;
const char16_t* terminated(const char16_t* name, int32_t n, char16_t* buf, plat::Handle heap) {
  if (name == nullptr || n <= 0) return u"";
  if (n < kNameBuf) {
    memcpy(buf, name, 2 * static_cast<size_t>(n));
    buf[n] = 0;
    return buf;
  }
  return heapCopyUnits(name, n, heap);
}

bool rehash(MemberMap* map) {
  if (map->bucketCount > 0x0FFFFFFF) return false;
  const int32_t newCount = 2 * map->bucketCount + 1;
  auto* buckets =
      // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of node pointers
      static_cast<JsonNode**>(zalloc(map->heap, sizeof(JsonNode*) * static_cast<size_t>(newCount)));
  if (buckets == nullptr) return false;
  JsonNode** old = map->buckets;
  const int32_t oldCount = map->bucketCount;
  map->threshold = static_cast<int32_t>(static_cast<float>(newCount) * map->loadFactor);
  map->buckets = buckets;
  map->bucketCount = newCount;
  for (int32_t b = 0; b < oldCount; b++) {
    JsonNode* n = old[b];
    while (n != nullptr) {
      JsonNode* next = n->nextInBucket;
      JsonNode** head = &buckets[bucketOf(n->keyHash, newCount)];
      n->nextInBucket = *head;
      *head = n;
      n = next;
    }
  }
  if (old != inlineBuckets(map)) release(map->heap, old);
  return true;
}

// The link (bucket head or nextInBucket) that holds the member named by the n units of name
// with hash h, or null when there is none. Equal hashes are confirmed with lstrcmpW; the same
// units are equal under it without asking.
// *bucket (when given) receives the bucket of h.
JsonNode** findLink(const MemberMap* map, const char16_t* name, int32_t n, int32_t h,
                    int32_t* bucket = nullptr) {
  const int32_t d = bucketOf(h, map->bucketCount);
  if (bucket != nullptr) *bucket = d;
  JsonNode** link = &map->buckets[d];
  char16_t buf[kNameBuf];
  const char16_t* z = nullptr;
  for (; *link != nullptr; link = &(*link)->nextInBucket) {
    const JsonNode* m = *link;
    if (m->keyHash != h) continue;
    const char16_t* key = m->key != nullptr ? m->key : u"";
    int32_t i = 0;
    while (i < n && key[i] == name[i] && key[i] != 0) i++;
    if (i == n && key[i] == 0) break;
    if (z == nullptr) {
      z = terminated(name, n, buf, map->heap);
      if (z == nullptr) return nullptr;
    }
    if (namesEqual(key, z)) break;
  }
  if (z != nullptr && z != buf && n > 0) release(map->heap, const_cast<char16_t*>(z));
  return *link != nullptr ? link : nullptr;
}

// Puts node in the place of the member at link: same bucket position, order slot and name.
// A name inside the old node's block is copied first, as that block goes with the old node;
// false (nothing changes) when the copy cannot be made.
bool replaceAt(MemberMap* map, JsonNode** link, JsonNode* node, int32_t h) {
  JsonNode* s = *link;
  if (inNodeBlock(s->key)) {
    char16_t* key = heapCopyUnits(s->key, plat::lstrlenW(s->key), map->heap);
    if (key == nullptr && plat::lstrlenW(s->key) > 0) return false;
    s->key = key;
  }
  node->key = s->key;
  node->nextInBucket = s->nextInBucket;
  node->keyHash = h;
  *link = node;
  listReplaceItem(map->order, s, node);
  s->key = nullptr;
  s->nextInBucket = nullptr;
  return true;
}

// Adds node as a new member (the name is not there yet): 0, or -1 when the rehash, the name
// copy or the order slot cannot be made (nothing changes then).
// bucket: the bucket of h in the map as it is, or -1.
int32_t addNew(MemberMap* map, const char16_t* name, int32_t n, int32_t h, JsonNode* node,
               int32_t bucket, char16_t* keyRoom = nullptr, int32_t keyUnits = 0) {
  if (map->count >= map->threshold) {
    if (!rehash(map)) return -1;
    bucket = -1;
  }
  char16_t* key = nullptr;
  if (n > 0 && keyRoom != nullptr && n <= keyUnits) {
    memcpy(keyRoom, name, 2 * static_cast<size_t>(n));
    keyRoom[n] = 0;
    key = keyRoom;
  } else if (n > 0) {
    key = heapCopyUnits(name, n, map->heap);
    if (key == nullptr) return -1;
  }
  if (listAppend(map->order, node) < 0) {
    release(map->heap, key);
    return -1;
  }
  const int32_t d = bucket >= 0 ? bucket : bucketOf(h, map->bucketCount);
  node->keyHash = h;
  node->key = key;
  node->nextInBucket = map->buckets[d];
  map->buckets[d] = node;
  map->count++;
  return 0;
}

bool usable(const MemberMap* map) {
  return map != nullptr && map->buckets != nullptr && map->order != nullptr;
}

}  // namespace

JsonNode* findMember(const MemberMap* map, const char16_t* name) {
  return findMemberUnits(map, name, plat::lstrlenW(name));
}

JsonNode* findMemberUnits(const MemberMap* map, const char16_t* name, int32_t n) {
  if (map == nullptr || map->buckets == nullptr) return nullptr;
  if (name == nullptr || n < 0) n = 0;
  JsonNode** link = findLink(map, name, n, keyHash31(name, n));
  return link != nullptr ? *link : nullptr;
}

int32_t mapInsert(MemberMap* map, const char16_t* name, int32_t n, JsonNode* node) {
  if (!usable(map) || node == nullptr) return -1;
  if (name == nullptr || n < 0) n = 0;
  const int32_t h = keyHash31(name, n);
  int32_t bucket;
  JsonNode** link = findLink(map, name, n, h, &bucket);
  if (link != nullptr) {
    if (*link != node && !replaceAt(map, link, node, h)) return -1;
    return 1;
  }
  return addNew(map, name, n, h, node, bucket);
}

bool mapRemove(MemberMap* map, const char16_t* name) {
  if (map == nullptr || map->buckets == nullptr) return false;
  // The same lookup as findMember, so a member it finds (an empty name included) is the one
  // unlinked here.
  const int32_t n = plat::lstrlenW(name);
  JsonNode** link = findLink(map, name, n, keyHash31(name, n));
  if (link == nullptr) return false;
  JsonNode* s = *link;
  *link = s->nextInBucket;
  s->nextInBucket = nullptr;
  map->count--;
  listRemoveItem(map->order, s);
  release(map->heap, s->key);
  s->key = nullptr;
  return true;
}

JsonNode* getOrAddMember(JsonNode* node, const char16_t* name, int32_t n) {
  if (node == nullptr) return nullptr;
  MemberMap* map = ensureMap(node);
  if (!usable(map)) return nullptr;
  if (name == nullptr || n < 0) n = 0;
  const int32_t h = keyHash31(name, n);
  int32_t bucket;
  JsonNode** link = findLink(map, name, n, h, &bucket);
  if (link != nullptr) return *link;
  JsonNode* m = newNull(node);
  if (m == nullptr) return nullptr;
  m->parent = node;
  if (addNew(map, name, n, h, m, bucket) < 0) {
    freeNode(m);
    return nullptr;
  }
  return m;
}

bool putMemberKeyed(JsonNode* node, const char16_t* name, int32_t n, JsonNode* child,
                    char16_t* keyRoom, int32_t keyUnits) {
  if (node == nullptr || child == nullptr) return false;
  MemberMap* map = ensureMap(node);
  if (!usable(map)) return false;
  if (name == nullptr || n < 0) n = 0;
  const int32_t h = keyHash31(name, n);
  int32_t bucket;
  JsonNode** link = findLink(map, name, n, h, &bucket);
  JsonNode* oldParent = child->parent;
  child->parent = node;
  if (link != nullptr) {
    JsonNode* old = *link;
    if (old == child) return true;
    if (!replaceAt(map, link, child, h)) {
      child->parent = oldParent;
      return false;
    }
    freeNode(old);
    return true;
  }
  if (addNew(map, name, n, h, child, bucket, keyRoom, keyUnits) < 0) {
    child->parent = oldParent;
    return false;
  }
  return true;
}

bool putMember(JsonNode* node, const char16_t* name, int32_t n, JsonNode* child) {
  return putMemberKeyed(node, name, n, child, nullptr, 0);
}

bool removeMember(JsonNode* node, const char16_t* name) {
  if (node == nullptr || node->kind != kJsonObject || node->map() == nullptr) return false;
  JsonNode* m = findMember(node->map(), name);
  if (m == nullptr) return false;
  mapRemove(node->map(), name);
  freeNode(m);
  return true;
}

}  // namespace ks

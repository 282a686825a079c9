#include "json/engine/node.h"

#include <cmath>

#include "json/engine/json_heap.h"
#include "json/engine/node_block.h"
#include "json/engine/text.h"
#include "json/engine/walk_stack.h"

namespace {

void* zalloc(plat::Handle heap, size_t n) {
  return plat::HeapAlloc(heap, plat::kHeapZeroMemory, n);
}
// Parts that live inside a node's block (see node_block.h) are freed with the node.
void release(plat::Handle heap, void* p) {
  if (p != nullptr && !inNodeBlock(p)) plat::HeapFree(heap, 0, p);
}

// A list is made in one block with its first slot array, and a map in one block with its
// order list, that list's first slots and its first buckets. Slot and bucket arrays that grow
// later are blocks of their own; the first ones are freed with the record.
//   list block: [PtrList][capacity slots]
//   map block:  [MemberMap][PtrList order][8 slots][bucketCount buckets]
void** inlineItems(const PtrList* l) {
  return reinterpret_cast<void**>(const_cast<PtrList*>(l) + 1);
}
bool itemsInline(const PtrList* l) {
  return l->items == inlineItems(l);
}
PtrList* inlineOrder(const MemberMap* m) {
  return reinterpret_cast<PtrList*>(const_cast<MemberMap*>(m) + 1);
}
JsonNode** inlineBuckets(const MemberMap* m) {
  return reinterpret_cast<JsonNode**>(inlineItems(inlineOrder(m)) + kDefaultListCapacity);
}

JsonNode* allocNode(const JsonNode* owner, int32_t kind) {
  if (owner == nullptr) return nullptr;
  auto* n = static_cast<JsonNode*>(zalloc(owner->heap, sizeof(JsonNode)));
  if (n == nullptr) return nullptr;
  n->heap = owner->heap;
  n->kind = kind;
  return n;
}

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

bool listGrow(PtrList* list) {
  if (list->capacity > 0x0FFFFFFF) return false;
  const int32_t cap = 2 * list->capacity + 1;
  auto* items = static_cast<void**>(zalloc(list->heap, sizeof(void*) * static_cast<size_t>(cap)));
  if (items == nullptr) return false;
  if (list->items != nullptr && list->capacity > 0)
    memcpy(items, list->items, sizeof(void*) * static_cast<size_t>(list->capacity));
  if (!itemsInline(list)) release(list->heap, list->items);
  list->items = items;
  list->capacity = cap;
  return true;
}

bool rehash(MemberMap* map) {
  if (map->bucketCount > 0x0FFFFFFF) return false;
  const int32_t newCount = 2 * map->bucketCount + 1;
  auto* buckets =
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

// Takes one remaining child out of a container that is being freed (the last one first), or
// null when none is left. A member's name is freed here, as it belongs to the map.
JsonNode* takeChild(JsonNode* n) {
  if (n->kind == kJsonArray) {
    PtrList* l = n->list();
    if (l != nullptr && l->count > 0) {
      auto* c = static_cast<JsonNode*>(l->items[--l->count]);
      l->items[l->count] = nullptr;
      return c;
    }
  } else if (n->kind == kJsonObject) {
    MemberMap* m = n->map();
    if (m != nullptr && m->order != nullptr && m->order->count > 0) {
      PtrList* o = m->order;
      auto* c = static_cast<JsonNode*>(o->items[--o->count]);
      o->items[o->count] = nullptr;
      m->count--;
      if (c != nullptr) {
        release(m->heap, c->key);
        c->key = nullptr;
      }
      return c;
    }
  }
  return nullptr;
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

// Frees what a node owns once its children are gone; the value slot and numText become zero.
void releaseOwnParts(JsonNode* n) {
  if (n->kind == kJsonString) {
    release(n->heap, n->value.ptr);
  } else if (n->kind == kJsonArray) {
    listFree(n->list());
  } else if (n->kind == kJsonObject) {
    MemberMap* m = n->map();
    if (m != nullptr) releaseMap(m);
  }
  n->value.halves[0] = 0;
  n->value.halves[1] = 0;
  release(n->heap, n->numText);
  n->numText = nullptr;
}

// A copy of src with its scalar value, or an empty container of its kind.
JsonNode* copyShallow(const JsonNode* src) {
  switch (src->kind) {
    case kJsonNull:
      return newNull(src);
    case kJsonDouble:
      return newDouble(src, src->asDouble());
    case kJsonInt64:
      return newInt64(src, src->asInt64());
    case kJsonBool:
      return newBool(src, truthOf(src));
    case kJsonString:
      return newString(src, src->text(), plat::lstrlenW(src->text()));
    case kJsonArray:
      return newArray(src);
    case kJsonObject:
      return newObject(src);
    default: {
      // Not a kind the engine makes; copied as an empty node of the same code.
      JsonNode* n = newNull(src);
      if (n != nullptr) n->kind = src->kind;
      return n;
    }
  }
}

JsonNode* newNumberNode(const JsonNode* owner, int32_t kind, const char16_t* text, int32_t n) {
  JsonNode* node = allocNode(owner, kind);
  if (node == nullptr) return nullptr;
  if (n > 0) {
    node->numText = heapCopyUnits(text, n, node->heap);
  }
  return node;
}

}  // namespace

// ---- roots and constructors ---------------------------------------------------------------

namespace {

constexpr size_t mapBlockSize(int32_t buckets) {
  return sizeof(MemberMap) + sizeof(PtrList) + sizeof(void*) * kDefaultListCapacity +
         sizeof(JsonNode*) * static_cast<size_t>(buckets);
}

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

PtrList* initList(void* at, plat::Handle heap, int32_t count, int32_t capacity) {
  auto* l = static_cast<PtrList*>(at);
  l->items = inlineItems(l);
  l->heap = heap;
  l->count = count;
  l->capacity = capacity;
  return l;
}

}  // namespace

MemberMap* mapCreate(plat::Handle heap, int32_t buckets) {
  if (heap == nullptr) return nullptr;
  if (buckets <= 0) buckets = kDefaultBuckets;
  if (buckets > 0x0FFFFFFF) return nullptr;
  void* m = zalloc(heap, mapBlockSize(buckets));
  return m != nullptr ? initMap(m, heap, buckets) : nullptr;
}

NodeBlock newNodeBlock(const JsonNode* owner, int32_t kind, const char16_t* text, int32_t n,
                       int32_t keyUnits) {
  NodeBlock b{nullptr, nullptr};
  if (owner == nullptr || n < 0 || keyUnits < 0 || n > 0x0FFFFFFF || keyUnits > 0x0FFFFFFF)
    return b;
  size_t content = 0;
  if (kind == kJsonArray) {
    content = sizeof(PtrList) + sizeof(void*) * kDefaultListCapacity;
  } else if (kind == kJsonObject) {
    content = mapBlockSize(kDefaultBuckets);
  } else if (n > 0) {
    content = 2 * (static_cast<size_t>(n) + 1);
  }
  size_t keyAt = sizeof(JsonNode) + content;
  if (keyAt % 8 == 0) keyAt += 2;  // never where a block of its own could start
  const size_t size = keyUnits > 0 ? keyAt + 2 * (static_cast<size_t>(keyUnits) + 1) : keyAt;
  auto* node = static_cast<JsonNode*>(zalloc(owner->heap, size));
  if (node == nullptr) return b;
  node->heap = owner->heap;
  node->kind = kind;
  void* at = node + 1;
  if (kind == kJsonArray) {
    node->value.ptr = initList(at, node->heap, 0, kDefaultListCapacity);
  } else if (kind == kJsonObject) {
    node->value.ptr = initMap(at, node->heap, kDefaultBuckets);
  } else if (n > 0) {
    auto* t = static_cast<char16_t*>(at);
    memcpy(t, text, 2 * static_cast<size_t>(n));
    if (kind == kJsonString) {
      node->value.ptr = t;
    } else {
      node->numText = t;
    }
  }
  b.node = node;
  if (keyUnits > 0) b.keyRoom = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(node) + keyAt);
  return b;
}

JsonNode* newRoot() {
  if (JsonHeap == nullptr) return nullptr;
  auto* n = static_cast<JsonNode*>(zalloc(JsonHeap, sizeof(JsonNode)));
  if (n == nullptr) return nullptr;
  n->heap = JsonHeap;
  n->kind = kJsonObject;
  n->value.ptr = mapCreate(JsonHeap, kDefaultBuckets);
  if (n->value.ptr == nullptr) {
    release(JsonHeap, n);
    return nullptr;
  }
  return n;
}

JsonNode* newNull(const JsonNode* owner) {
  return allocNode(owner, kJsonNull);
}

JsonNode* newObject(const JsonNode* owner) {
  JsonNode* n = allocNode(owner, kJsonObject);
  if (n != nullptr) n->value.ptr = mapCreate(n->heap, kDefaultBuckets);
  return n;
}

JsonNode* newArray(const JsonNode* owner) {
  JsonNode* n = allocNode(owner, kJsonArray);
  if (n != nullptr) n->value.ptr = listCreate(n->heap, 0, kDefaultListCapacity);
  return n;
}

JsonNode* newBool(const JsonNode* owner, bool b) {
  JsonNode* n = allocNode(owner, kJsonBool);
  if (n == nullptr) return nullptr;
  n->value.halves[0] = b ? 1 : 0;
  n->numText = b ? heapCopyUnits(u"true", 4, n->heap) : heapCopyUnits(u"false", 5, n->heap);
  return n;
}

JsonNode* newInt64Units(const JsonNode* owner, int64_t v, const char16_t* text, int32_t n) {
  char16_t buf[kNumberTextMax];
  if (text == nullptr || n <= 0) {
    n = formatInt64Utf16(v, buf);
    text = buf;
  }
  JsonNode* node = newNumberNode(owner, kJsonInt64, text, n);
  if (node != nullptr) node->setInt64(v);
  return node;
}

JsonNode* newDoubleUnits(const JsonNode* owner, double v, const char16_t* text, int32_t n) {
  char16_t buf[kNumberTextMax];
  if (text == nullptr || n <= 0) {
    n = formatDoubleUtf16(v, buf);
    text = buf;
  }
  JsonNode* node = newNumberNode(owner, kJsonDouble, text, n);
  if (node != nullptr) node->setDouble(v);
  return node;
}

JsonNode* newInt64(const JsonNode* owner, int64_t v, Utf16ByteView text) {
  return newInt64Units(owner, v, reinterpret_cast<const char16_t*>(text.bytes), textUnits(text));
}

JsonNode* newDouble(const JsonNode* owner, double v, Utf16ByteView text) {
  return newDoubleUnits(owner, v, reinterpret_cast<const char16_t*>(text.bytes), textUnits(text));
}

JsonNode* newString(const JsonNode* owner, const char16_t* units, int32_t n) {
  JsonNode* node = allocNode(owner, kJsonString);
  if (node != nullptr && n > 0) node->value.ptr = heapCopyUnits(units, n, node->heap);
  return node;
}

JsonNode* newStringFrom(const JsonNode* owner, Utf16ByteView bytes) {
  return newString(owner, reinterpret_cast<const char16_t*>(bytes.bytes), textUnits(bytes));
}

// ---- retyping, freeing, copying -----------------------------------------------------------

bool makeObject(JsonNode* node, int32_t buckets) {
  if (node == nullptr) return false;
  clearContent(node);
  node->value.ptr = mapCreate(node->heap, buckets);
  node->kind = kJsonObject;
  return node->value.ptr != nullptr;
}

bool makeArray(JsonNode* node, int32_t capacity) {
  if (node == nullptr) return false;
  clearContent(node);
  node->value.ptr = listCreate(node->heap, 0, capacity <= 0 ? kDefaultListCapacity : capacity);
  node->kind = kJsonArray;
  return node->value.ptr != nullptr;
}

void clearContent(JsonNode* node) {
  if (node == nullptr) return;
  // Depth-first without recursion: descending into a child records the way back in the
  // child's parent field (the child is about to be freed, so nothing else reads it).
  JsonNode* cur = node;
  for (;;) {
    JsonNode* child = takeChild(cur);
    if (child != nullptr) {
      child->parent = cur;
      cur = child;
      continue;
    }
    releaseOwnParts(cur);
    if (cur == node) return;
    JsonNode* up = cur->parent;
    release(cur->heap, cur);
    cur = up;
  }
}

void freeNode(JsonNode* node) {
  if (node == nullptr) return;
  clearContent(node);
  release(node->heap, node);
}

JsonNode* deepCopy(const JsonNode* node) {
  if (node == nullptr) return nullptr;
  JsonNode* top = copyShallow(node);
  if (top == nullptr) return nullptr;
  struct Frame {
    const JsonNode* src;
    JsonNode* dst;
    int32_t next;
  };
  WalkStack<Frame, 64> stack(node->heap);
  if (childCount(node) > 0) stack.push({node, top, 0});
  while (!stack.empty()) {
    Frame& f = stack.top();
    if (f.next >= childCount(f.src)) {
      stack.pop();
      continue;
    }
    const JsonNode* child = childAt(f.src, f.next++);
    if (child == nullptr) continue;
    JsonNode* copy = copyShallow(child);
    if (copy == nullptr) continue;
    JsonNode* dst = f.dst;
    const bool attached = f.src->kind == kJsonArray
                              ? appendChild(dst, copy)
                              : putMember(dst, child->key, plat::lstrlenW(child->key), copy);
    if (!attached) {
      freeNode(copy);
      continue;
    }
    // f may move when the stack grows; it is not used after this point.
    if (childCount(child) > 0 && !stack.push({child, copy, 0})) {
      // No room to copy the children: leave the child out as an allocation failure would.
      if (dst->kind == kJsonArray) {
        listRemoveItem(dst->list(), copy);
        freeNode(copy);
      } else {
        removeMember(dst, child->key);
      }
    }
  }
  return top;
}

// ---- queries ------------------------------------------------------------------------------

int32_t kindOf(const JsonNode* node) {
  return node == nullptr ? -1 : node->kind;
}

JsonNode* parentOf(const JsonNode* node) {
  return node == nullptr ? kNoParent : node->parent;
}

int32_t childCount(const JsonNode* node) {
  if (node == nullptr || node->value.ptr == nullptr) return 0;
  if (node->kind == kJsonObject) return node->map()->count;
  if (node->kind == kJsonArray) return node->list()->count;
  return 0;
}

JsonNode* childAt(const JsonNode* node, int32_t i) {
  if (node == nullptr || node->value.ptr == nullptr || i < 0) return nullptr;
  if (node->kind == kJsonArray) return nodeAt(node->list(), i);
  if (node->kind == kJsonObject) return nodeAt(node->map()->order, i);
  return nullptr;
}

JsonNode* memberNamed(const JsonNode* node, const char16_t* name) {
  if (node == nullptr || node->kind != kJsonObject) return nullptr;
  return findMember(node->map(), name);
}

bool truthOf(const JsonNode* node) {
  if (node == nullptr) return false;
  switch (node->kind) {
    case kJsonDouble:
      return std::fabs(node->asDouble()) > 1e-7;
    case kJsonInt64:
      return node->asInt64() != 0;
    case kJsonBool:
      return node->value.halves[0] != 0;
    default:
      return false;
  }
}

Utf16ByteString stringBytes(const JsonNode* node) {
  if (node == nullptr || node->kind != kJsonString || node->text() == nullptr)
    return Utf16ByteString::empty();
  return Utf16ByteString::ofUnits(node->text(), plat::lstrlenW(node->text()));
}

// ---- object members -----------------------------------------------------------------------

namespace {

// The link (bucket head or nextInBucket) that holds the member named by the n units of name
// with hash h, or null when there is none. Equal hashes are confirmed with lstrcmpW; the same
// units are equal under it without asking.
JsonNode** findLink(const MemberMap* map, const char16_t* name, int32_t n, int32_t h) {
  JsonNode** link = &map->buckets[bucketOf(h, map->bucketCount)];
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
int32_t addNew(MemberMap* map, const char16_t* name, int32_t n, int32_t h, JsonNode* node,
               char16_t* keyRoom = nullptr, int32_t keyUnits = 0) {
  if (map->count >= map->threshold && !rehash(map)) return -1;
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
  const int32_t d = bucketOf(h, map->bucketCount);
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
  JsonNode** link = findLink(map, name, n, h);
  if (link != nullptr) {
    if (*link != node && !replaceAt(map, link, node, h)) return -1;
    return 1;
  }
  return addNew(map, name, n, h, node);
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

namespace {
// An Object with a map, made so when needed (makeObject loses the old content).
MemberMap* ensureMap(JsonNode* node) {
  if (node->kind != kJsonObject) makeObject(node, 0);
  if (node->value.ptr == nullptr) node->value.ptr = mapCreate(node->heap, kDefaultBuckets);
  return node->map();
}
PtrList* ensureList(JsonNode* node) {
  if (node->kind != kJsonArray) makeArray(node, 0);
  if (node->value.ptr == nullptr) node->value.ptr = listCreate(node->heap, 0, kDefaultListCapacity);
  return node->list();
}
}  // namespace

JsonNode* getOrAddMember(JsonNode* node, const char16_t* name, int32_t n) {
  if (node == nullptr) return nullptr;
  MemberMap* map = ensureMap(node);
  if (!usable(map)) return nullptr;
  if (name == nullptr || n < 0) n = 0;
  const int32_t h = keyHash31(name, n);
  JsonNode** link = findLink(map, name, n, h);
  if (link != nullptr) return *link;
  JsonNode* m = newNull(node);
  if (m == nullptr) return nullptr;
  m->parent = node;
  if (addNew(map, name, n, h, m) < 0) {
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
  JsonNode** link = findLink(map, name, n, h);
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
  if (addNew(map, name, n, h, child, keyRoom, keyUnits) < 0) {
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

// ---- array items --------------------------------------------------------------------------

bool appendChild(JsonNode* node, JsonNode* child) {
  if (node == nullptr || child == nullptr) return false;
  PtrList* list = ensureList(node);
  if (list == nullptr) return false;
  if (listAppend(list, child) < 0) return false;
  child->parent = node;
  return true;
}

JsonNode* getOrExtendItem(JsonNode* node, int32_t i) {
  if (node == nullptr) return nullptr;
  PtrList* list = ensureList(node);
  if (list == nullptr || i < 0) return nullptr;
  while (list->count <= i) {
    JsonNode* item = newNull(node);
    if (item == nullptr) return nullptr;
    item->parent = node;
    if (listAppend(list, item) < 0) {
      freeNode(item);
      return nullptr;
    }
  }
  return nodeAt(list, i);
}

// ---- PtrList --------------------------------------------------------------------------------

PtrList* listCreate(plat::Handle heap, int32_t n, int32_t capacity) {
  if (heap == nullptr || n < 0 || capacity < 0) return nullptr;
  if (capacity == 0) capacity = kDefaultListCapacity;
  if (n >= capacity) {
    if (n > 0x0FFFFFFF) return nullptr;
    capacity = 2 * n;
  }
  if (capacity > 0x1FFFFFFF) return nullptr;
  void* l = zalloc(heap, sizeof(PtrList) + sizeof(void*) * static_cast<size_t>(capacity));
  return l != nullptr ? initList(l, heap, n, capacity) : nullptr;
}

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

int32_t listInsertAt(PtrList* list, int32_t i, void* item) {
  if (list == nullptr || i < 0 || i > list->count) return -1;
  if (list->count >= list->capacity && !listGrow(list)) return -1;
  memmove(&list->items[i + 1], &list->items[i],
          sizeof(void*) * static_cast<size_t>(list->count - i));
  list->items[i] = item;
  list->count++;
  return i;
}

bool listRemoveAt(PtrList* list, int32_t i) {
  if (list == nullptr || i < 0 || i >= list->count) return false;
  memmove(&list->items[i], &list->items[i + 1],
          sizeof(void*) * static_cast<size_t>(list->count - i - 1));
  list->items[--list->count] = nullptr;
  return true;
}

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

void listFree(PtrList* list) {
  if (list == nullptr) return;
  if (!itemsInline(list)) release(list->heap, list->items);
  release(list->heap, list);
}

// JSON nodes: constructors, retyping, freeing, deep copies, queries and array items. Member
// maps are in member_map.cpp, pointer lists in ptr_list.cpp.
#include "json/engine/node.h"

#include <cmath>

#include "json/engine/json_heap.h"
#include "json/engine/member_map.h"
#include "json/engine/node_block.h"
#include "json/engine/node_records.h"
#include "json/engine/ptr_list.h"
#include "json/engine/text.h"
#include "json/engine/walk_stack.h"

namespace ks {

namespace {

JsonNode* allocNode(const JsonNode* owner, int32_t kind) {
  if (owner == nullptr) return nullptr;
  auto* n = static_cast<JsonNode*>(zalloc(owner->heap, sizeof(JsonNode)));
  if (n == nullptr) return nullptr;
  n->heap = owner->heap;
  n->kind = kind;
  return n;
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

// The written text of a Bool ("true" or "false"), and of a number: a copy of the n units of
// text, or of the value's own text when there are none. Null when memory runs out.
char16_t* boolText(plat::Handle heap, bool b) {
  return b ? heapCopyUnits(u"true", 4, heap) : heapCopyUnits(u"false", 5, heap);
}
int formatUnits(int64_t v, char16_t* out) {
  return formatInt64Utf16(v, out);
}
int formatUnits(double v, char16_t* out) {
  return formatDoubleUtf16(v, out);
}
// V is int64_t (an Int64) or double (a Double).
template <class V>
char16_t* numberText(plat::Handle heap, V v, const char16_t* text, int32_t n) {
  char16_t buf[kNumberTextMax];
  if (text == nullptr || n <= 0) {
    n = formatUnits(v, buf);
    text = buf;
  }
  return heapCopyUnits(text, n, heap);
}

// The value and written text of a Bool, Int64 or Double whose value slot and numText are
// empty.
void giveBool(JsonNode* node, bool b, char16_t* text) {
  node->setInt64(0);
  node->value.halves[0] = b ? 1 : 0;
  node->numText = text;
}
void giveNumber(JsonNode* node, int64_t v, char16_t* text) {
  node->setInt64(v);
  node->numText = text;
}
void giveNumber(JsonNode* node, double v, char16_t* text) {
  node->setDouble(v);
  node->numText = text;
}

// Replaces a node's content by a scalar of kind whose written text (or a String's units) is
// text; false, and the node as it was, when text could not be made.
bool replaceContent(JsonNode* node, int32_t kind, char16_t* text) {
  if (text == nullptr) return false;
  clearContent(node);
  node->kind = kind;
  return true;
}

}  // namespace

// ---- roots and constructors ---------------------------------------------------------------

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
  if (n != nullptr) giveBool(n, b, boolText(n->heap, b));
  return n;
}

JsonNode* newInt64Units(const JsonNode* owner, int64_t v, const char16_t* text, int32_t n) {
  JsonNode* node = allocNode(owner, kJsonInt64);
  if (node != nullptr) giveNumber(node, v, numberText(node->heap, v, text, n));
  return node;
}

JsonNode* newDoubleUnits(const JsonNode* owner, double v, const char16_t* text, int32_t n) {
  JsonNode* node = allocNode(owner, kJsonDouble);
  if (node != nullptr) giveNumber(node, v, numberText(node->heap, v, text, n));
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

bool storeNull(JsonNode* node) {
  clearContent(node);
  node->kind = kJsonNull;
  return true;
}
bool storeBool(JsonNode* node, bool b) {
  char16_t* text = boolText(node->heap, b);
  if (!replaceContent(node, kJsonBool, text)) return false;
  giveBool(node, b, text);
  return true;
}
bool storeInt64(JsonNode* node, int64_t v) {
  char16_t* text = numberText(node->heap, v, nullptr, 0);
  if (!replaceContent(node, kJsonInt64, text)) return false;
  giveNumber(node, v, text);
  return true;
}
bool storeDouble(JsonNode* node, double v) {
  char16_t* text = numberText(node->heap, v, nullptr, 0);
  if (!replaceContent(node, kJsonDouble, text)) return false;
  giveNumber(node, v, text);
  return true;
}
bool storeText(JsonNode* node, const char16_t* units, int32_t len) {
  char16_t* text = len > 0 ? heapCopyUnits(units, len, node->heap)
                           : static_cast<char16_t*>(zalloc(node->heap, 2));
  if (!replaceContent(node, kJsonString, text)) return false;
  node->value.ptr = text;
  return true;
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
  return node == nullptr ? kJsonNoKind : node->kind;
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

}  // namespace ks

// The JSON engine's node model: one JsonNode per value, PtrList for array items and member
// order, MemberMap for an object's members (hash buckets plus insertion order). This header
// holds the three records and the node operations (node.cpp); the list's are in ptr_list.h,
// the map's in member_map.h.
// Ownership: a tree owns all its nodes, lists, maps and texts; member names belong to the
// object's MemberMap. Every record of a tree comes from the heap stored in its owner (a root
// from JsonHeap). Thread behaviour: no locks here; one tree is used by one thread at a time
// (the document classes hold their lock around every call).
// Every operation accepts null arguments and then returns its failure value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/json_types.h"
#include "base/utf16_bytes.h"
#include "platform/platform.h"

namespace ks {

static_assert(sizeof(void*) == 4, "the engine's records are laid out for 32-bit pointers");

// A node's kind is a JsonKind (base/json_types.h); kJsonNoKind is never stored.

struct PtrList;
struct MemberMap;

// The 64-bit value slot, read according to the node's kind. Kept 4-aligned so the node has
// the same 36-byte layout in both builds; doubles and integers go through memcpy.
union JsonValue {
  uint32_t halves[2];
  void* ptr;  // String text, Array list or Object map (low half)
};

// One JSON value. Byte map: [0] heap | [4] keyHash | [8] key | [12] value, 8 bytes |
// [20] nextInBucket | [24] kind | [28] parent | [32] numText.
struct JsonNode {
  plat::Handle heap;       // heap of this node and everything it owns
  int32_t keyHash;         // keyHash31 of the member name, while a member of an object
  char16_t* key;           // member name, owned by the parent's MemberMap
  JsonValue value;         // by kind (see JsonKind)
  JsonNode* nextInBucket;  // next member in the same bucket chain
  int32_t kind;            // JsonKind
  JsonNode* parent;        // containing node; null for a root or an unattached node
  char16_t* numText;       // written form of a Double/Int64/Bool; null for other kinds

  double asDouble() const {
    double d;
    memcpy(&d, &value, sizeof d);
    return d;
  }
  int64_t asInt64() const {
    int64_t v;
    memcpy(&v, &value, sizeof v);
    return v;
  }
  void setDouble(double d) { memcpy(&value, &d, sizeof d); }
  void setInt64(int64_t v) { memcpy(&value, &v, sizeof v); }
  // Container and text views of the value slot; meaningful only for the matching kind.
  char16_t* text() const { return static_cast<char16_t*>(value.ptr); }
  PtrList* list() const { return static_cast<PtrList*>(value.ptr); }
  MemberMap* map() const { return static_cast<MemberMap*>(value.ptr); }
};
static_assert(sizeof(JsonNode) == 36, "JsonNode layout");
static_assert(offsetof(JsonNode, value) == 12 && offsetof(JsonNode, nextInBucket) == 20 &&
                  offsetof(JsonNode, kind) == 24 && offsetof(JsonNode, numText) == 32,
              "JsonNode layout");

// Growable pointer array: array items, member order, path segments.
// Byte map: [0] heap | [4] count | [8] items | [12] capacity. Slots from count on are zero.
struct PtrList {
  plat::Handle heap;
  int32_t count;
  void** items;
  int32_t capacity;
};
static_assert(sizeof(PtrList) == 16, "PtrList layout");

// An object's members: bucket chains through JsonNode::nextInBucket, order in insertion order.
// Byte map: [0] heap | [4] buckets | [8] bucketCount | [12] count | [16] threshold |
// [20] loadFactor | [24] order.
struct MemberMap {
  plat::Handle heap;
  JsonNode** buckets;
  int32_t bucketCount;  // 11 for a new map; a rehash makes it 2n + 1
  int32_t count;
  int32_t threshold;  // trunc(bucketCount * loadFactor): the count at which a new name rehashes
  float loadFactor;   // 0.75
  PtrList* order;     // the member nodes in insertion order
};
static_assert(sizeof(MemberMap) == 28, "MemberMap layout");

constexpr int32_t kDefaultBuckets = 11;
constexpr float kDefaultLoadFactor = 0.75f;
constexpr int32_t kDefaultListCapacity = 8;

// ---- roots and constructors ---------------------------------------------------------------
// Constructors allocate one zeroed node from owner->heap and leave parent and key to the
// caller. Null only when the node itself cannot be allocated (or owner is null); when only an
// owned part fails the node is still returned (null container, text or numText).

// An Object root with an empty map (11 buckets) from JsonHeap. Null when JsonHeap does not
// exist or any allocation fails. Free with freeNode.
JsonNode* newRoot();
JsonNode* newNull(const JsonNode* owner);
JsonNode* newObject(const JsonNode* owner);  // with a new MemberMap (defaults)
JsonNode* newArray(const JsonNode* owner);   // with a new PtrList (capacity 8)
// numText is a copy of "true" or "false".
JsonNode* newBool(const JsonNode* owner, bool b);
// numText is a copy of text when it has at least one unit before its NUL, else the decimal
// text of v (doubles: formatDouble, json/engine/text.h).
JsonNode* newInt64(const JsonNode* owner, int64_t v, Utf16ByteView text = {});
JsonNode* newDouble(const JsonNode* owner, double v, Utf16ByteView text = {});
// The same with the text given as n code units (n = 0: no text).
JsonNode* newInt64Units(const JsonNode* owner, int64_t v, const char16_t* text, int32_t n);
JsonNode* newDoubleUnits(const JsonNode* owner, double v, const char16_t* text, int32_t n);
// A String node holding a copy of n units; n <= 0 gives a null text (the empty string).
JsonNode* newString(const JsonNode* owner, const char16_t* units, int32_t n);
// A String node holding a copy of bytes up to its first NUL unit.
JsonNode* newStringFrom(const JsonNode* owner, Utf16ByteView bytes);

// ---- retyping, freeing, copying -----------------------------------------------------------
// clearContent, then a new map with `buckets` buckets (11 when <= 0); kind becomes Object
// even when the map cannot be made (the result is then false and the map null).
bool makeObject(JsonNode* node, int32_t buckets);
// clearContent, then a new list with `capacity` slots (8 when <= 0); kind becomes Array even
// when the list cannot be made (false).
bool makeArray(JsonNode* node, int32_t capacity);
// Replace a node's content by a scalar, keeping its place, name and parent. A number's or
// boolean's written text is made from the value as newInt64, newDouble and newBool make it; a
// String's empty text is stored as a single NUL unit. The text is made before the old content
// goes: false, and the node as it was, when it cannot be made (a value without its text would
// read as empty and write as nothing).
bool storeNull(JsonNode* node);
bool storeBool(JsonNode* node, bool b);
bool storeInt64(JsonNode* node, int64_t v);
bool storeDouble(JsonNode* node, double v);
bool storeText(JsonNode* node, const char16_t* units, int32_t len);
// Frees everything the node owns (text, numText, container and all descendants); keeps the
// node, its kind, key, keyHash, parent and nextInBucket. Works for any depth without
// recursion.
void clearContent(JsonNode* node);
// Frees the node and everything it owns, for any depth. Neither frees key nor unlinks the
// node from its parent: unlink first or free the whole container.
void freeNode(JsonNode* node);
// An unattached copy (parent null) of the whole subtree from node->heap; numbers get their
// text anew from the value. A child whose copy cannot be allocated is left out. Null when
// node is null or the top node cannot be allocated. Works for any depth without recursion.
JsonNode* deepCopy(const JsonNode* node);

// ---- queries ------------------------------------------------------------------------------
int32_t kindOf(const JsonNode* node);  // kJsonNoKind for null
// The parent; for a null node the sentinel -1 (as a pointer value).
JsonNode* parentOf(const JsonNode* node);
inline JsonNode* const kNoParent = reinterpret_cast<JsonNode*>(-1);
// Members of an Object, items of an Array, 0 otherwise (also for a null container).
int32_t childCount(const JsonNode* node);
// Item i of an Array, or the i-th member in insertion order of an Object; null when i is out
// of range, the container is null, or the node is neither.
JsonNode* childAt(const JsonNode* node, int32_t i);
// findMember on an Object's map; null otherwise. name is NUL-terminated.
JsonNode* memberNamed(const JsonNode* node, const char16_t* name);
// Double: |v| > 1e-7; Int64: any bit set; Bool: non-zero; everything else false.
bool truthOf(const JsonNode* node);
// A copy of a String node's text with its NUL (2n + 2 bytes); otherwise 2 zero bytes.
Utf16ByteString stringBytes(const JsonNode* node);

// ---- array items --------------------------------------------------------------------------
// Makes node an Array if needed (losing its content), sets child->parent and appends. False
// when the list cannot grow (the child is then still the caller's).
bool appendChild(JsonNode* node, JsonNode* child);
// Makes node an Array if needed, appends Null items until item i exists and returns it. Null
// when i < 0 or an allocation fails (items already appended stay).
JsonNode* getOrExtendItem(JsonNode* node, int32_t i);

}  // namespace ks

// JsonNodeRef, navigation and enumeration: kinds, counts, names and existence, member names
// and children into the caller's arrays, and references to related values.
#include "json/document_lock.h"
#include "json/engine/member_map.h"
#include "json/engine/node.h"
#include "json/engine/path.h"
#include "json/engine/ptr_list.h"
#include "json/engine/text.h"
#include "json/node_ref.h"
#include "json/node_ref_internal.h"

namespace ks {

namespace {

// The pointer is borrowed from the node's key. Callers pass it straight to Form::text, which makes
// the caller's copy while the node is still locked.
const char16_t* nameOf(const JsonNode* n) {
  return n ? n->key : nullptr;
}

// A null node, as from a path that leads nowhere, passes through as null, and refTo turns that
// into an empty reference.
JsonNode* parentIn(const JsonNode* n) {
  return n ? n->parent : nullptr;
}

// The kind is tested before n->map() is touched, so kindOf must report a null n as something other
// than an Object. The same holds for childrenOf and memberNames.
JsonNode* memberIn(const JsonNode* n, const Text16& name) {
  return kindOf(n) == kJsonObject ? findMemberUnits(n->map(), name.units(), name.length())
                                  : nullptr;
}

// The members of an Object with a map, or the items of an Array with a list; null otherwise.
const PtrList* childrenOf(const JsonNode* n) {
  // An Object can be without a map, so the map is checked before its order list is read. That list
  // also feeds memberNames, so index i means the same member in GetChildren and GetMemberNames.
  if (kindOf(n) == kJsonObject) return n->map() ? n->map()->order : nullptr;
  if (kindOf(n) == kJsonArray) return n->list();
  return nullptr;
}

// With a null array this only counts, so a caller can ask for the number first. A count of 0
// returns before reset, and the array then keeps what it held.
int32_t fillRefs(const JsonNode* n, JsonRefArray* children) {
  const PtrList* list = childrenOf(n);
  const int32_t count = list ? list->count : 0;
  if (count == 0) return 0;
  if (children == nullptr) return count;
  children->reset(count);
  // The handle is the address of the node in the tree, not of a copy, so changes made through the
  // reference show in this document.
  for (int32_t i = 0; i < count; ++i) (*children)[i].SetNodeHandle(toHandle(nodeAt(list, i)));
  return count;
}

// The member names of an Object with a map into names, in the form's text; a value that is
// not such an object leaves names as it was and gives 0.
template <class Form, class Names>
int32_t memberNames(const JsonNode* n, Names* names) {
  if (kindOf(n) != kJsonObject || n->map() == nullptr) return 0;
  const PtrList* order = n->map()->order;
  const int32_t count = order ? order->count : 0;
  if (names != nullptr) {
    // Unlike fillRefs, this resets the array even for a count of 0, as for an Object whose map has
    // no members.
    names->reset(count);
    for (int32_t i = 0; i < count; ++i) names->put(i, Form::text(nameOf(nodeAt(order, i))));
  }
  return count;
}

// ---- the helpers of the methods, one for both text forms ----------------------------------

int32_t kindAt(JsonNode* start, const Text16& path) {
  return kindOf(readAt(start, path));
}
int32_t countAt(JsonNode* start, const Text16& path) {
  return childCount(readAt(start, path));
}
bool existsAt(JsonNode* start, const Text16& path) {
  return pathExists(start, path.view());
}
// The return type follows the form: char* for PlainForm, Utf16ByteString for Utf16Form.
template <class Form>
auto nameAt(JsonNode* start, const Text16& path) {
  return Form::text(nameOf(readAt(start, path)));
}
template <class Form, class Names>
int32_t memberNamesAt(JsonNode* start, const Text16& path, Names* names) {
  return memberNames<Form>(readAt(start, path), names);
}
int32_t childrenAt(JsonNode* start, const Text16& path, JsonRefArray* children) {
  return fillRefs(readAt(start, path), children);
}
JsonNodeRef parentAt(JsonNode* start, const Text16& path) {
  return refTo(parentIn(readAt(start, path)));
}
// The name is looked up as one whole key by units and length. It is not followed as a path, so it
// needs no path syntax.
JsonNodeRef memberAt(JsonNode* start, const Text16& path, const Text16& name) {
  return refTo(memberIn(readAt(start, path), name));
}
JsonNodeRef itemAt(JsonNode* start, const Text16& path, int32_t index) {
  return refTo(childAt(readAt(start, path), index));
}
// This goes through writeAt, so GetNode can change the document: missing steps are made and nodes
// on the way retyped. Exists or GetKind ask without that effect.
JsonNodeRef nodeRefAt(JsonNode* start, const Text16& path) {
  return refTo(writeAt(start, path));
}
// The source is also reached through writeAt, so cloning a path that is missing adds it to this
// tree before the copy is made.
JsonNodeRef cloneAt(JsonNode* start, const Text16& path) {
  return refTo(deepCopy(writeAt(start, path)));
}

}  // namespace

int32_t JsonNodeRef::GetKind(const char* path) {
  return locked<kindAt>(path);
}
int32_t JsonNodeRef::GetKindUtf16(Utf16ByteView path) {
  return locked<kindAt>(path);
}
int32_t JsonNodeRef::GetCount(const char* path) {
  return locked<countAt>(path);
}
int32_t JsonNodeRef::GetCountUtf16(Utf16ByteView path) {
  return locked<countAt>(path);
}
bool JsonNodeRef::Exists(const char* path) {
  return locked<existsAt>(path);
}
bool JsonNodeRef::ExistsUtf16(Utf16ByteView path) {
  return locked<existsAt>(path);
}
char* JsonNodeRef::GetName(const char* path) {
  // The form has to be named, because nothing in the helper's parameters lets the compiler deduce
  // it.
  return locked<nameAt<PlainForm>>(path);
}
Utf16ByteString JsonNodeRef::GetNameUtf16(Utf16ByteView path) {
  return locked<nameAt<Utf16Form>>(path);
}
int32_t JsonNodeRef::GetMemberNames(const char* path, JsonTextArray* names) {
  return locked<memberNamesAt<PlainForm, JsonTextArray>>(path, names);
}
int32_t JsonNodeRef::GetMemberNamesUtf16(Utf16ByteView path, JsonUtf16Array* names) {
  return locked<memberNamesAt<Utf16Form, JsonUtf16Array>>(path, names);
}
int32_t JsonNodeRef::GetChildren(const char* path, JsonRefArray* children) {
  return locked<childrenAt>(path, children);
}
int32_t JsonNodeRef::GetChildrenUtf16(Utf16ByteView path, JsonRefArray* children) {
  return locked<childrenAt>(path, children);
}
JsonNodeRef JsonNodeRef::GetParent(const char* path) {
  return locked<parentAt>(path);
}
JsonNodeRef JsonNodeRef::GetParentUtf16(Utf16ByteView path) {
  return locked<parentAt>(path);
}
JsonNodeRef JsonNodeRef::GetMember(const char* path, const char* name) {
  return locked<memberAt>(path, name);
}
JsonNodeRef JsonNodeRef::GetMemberUtf16(Utf16ByteView path, Utf16ByteView name) {
  return locked<memberAt>(path, name);
}
JsonNodeRef JsonNodeRef::GetItem(const char* path, int32_t index) {
  return locked<itemAt>(path, index);
}
JsonNodeRef JsonNodeRef::GetItemUtf16(Utf16ByteView path, int32_t index) {
  return locked<itemAt>(path, index);
}
JsonNodeRef JsonNodeRef::GetNode(const char* path) {
  return locked<nodeRefAt>(path);
}
JsonNodeRef JsonNodeRef::GetNodeUtf16(Utf16ByteView path) {
  return locked<nodeRefAt>(path);
}
JsonNodeRef JsonNodeRef::Clone(const char* path) {
  return locked<cloneAt>(path);
}
JsonNodeRef JsonNodeRef::CloneUtf16(Utf16ByteView path) {
  return locked<cloneAt>(path);
}

}  // namespace ks

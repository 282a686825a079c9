// JsonNodeRef, navigation and enumeration: kinds, counts, names and existence, member names
// and children into the caller's arrays, and references to related values.
#include "json/document_lock.h"
#include "json/engine/node.h"
#include "json/engine/path.h"
#include "json/engine/text.h"
#include "json/node_ref.h"
#include "json/node_ref_internal.h"

namespace ks {

namespace {

const char16_t* nameOf(const JsonNode* n) {
  return n ? n->key : nullptr;
}

JsonNode* parentIn(const JsonNode* n) {
  return n ? n->parent : nullptr;
}

JsonNode* memberIn(const JsonNode* n, const Text16& name) {
  return kindOf(n) == kJsonObject ? findMemberUnits(n->map(), name.units(), name.length())
                                  : nullptr;
}

bool existsAt(JsonNode* start, const Text16& path) {
  return pathExists(start, path.view());
}

// The members of an Object with a map, or the items of an Array with a list; null otherwise.
const PtrList* childrenOf(const JsonNode* n) {
  if (kindOf(n) == kJsonObject) return n->map() ? n->map()->order : nullptr;
  if (kindOf(n) == kJsonArray) return n->list();
  return nullptr;
}

int32_t fillRefs(const JsonNode* n, JsonRefArray* children) {
  const PtrList* list = childrenOf(n);
  const int32_t count = list ? list->count : 0;
  if (count == 0) return 0;
  if (children == nullptr) return count;
  children->reset(count);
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
    names->reset(count);
    for (int32_t i = 0; i < count; ++i) names->put(i, Form::text(nameOf(nodeAt(order, i))));
  }
  return count;
}

}  // namespace

// clang-format off
#define KS_PAIRS(X) \
  X(int32_t, GetKind, (KS_TEXT path), kindOf(readAt(node_, path))) \
  X(int32_t, GetCount, (KS_TEXT path), childCount(readAt(node_, path))) \
  X(bool, Exists, (KS_TEXT path), existsAt(node_, path)) \
  X(KS_TEXT_RESULT, GetName, (KS_TEXT path), Form::text(nameOf(readAt(node_, path)))) \
  X(int32_t, GetMemberNames, (KS_TEXT path, KS_NAMES names), \
    memberNames<Form>(readAt(node_, path), names)) \
  X(int32_t, GetChildren, (KS_TEXT path, JsonRefArray* children), \
    fillRefs(readAt(node_, path), children)) \
  X(JsonNodeRef, GetParent, (KS_TEXT path), refTo(parentIn(readAt(node_, path)))) \
  X(JsonNodeRef, GetMember, (KS_TEXT path, KS_TEXT name), \
    refTo(memberIn(readAt(node_, path), name))) \
  X(JsonNodeRef, GetItem, (KS_TEXT path, int32_t index), \
    refTo(childAt(readAt(node_, path), index))) \
  X(JsonNodeRef, GetNode, (KS_TEXT path), refTo(writeAt(node_, path))) \
  X(JsonNodeRef, Clone, (KS_TEXT path), refTo(deepCopy(writeAt(node_, path))))
// clang-format on
#include "json/node_ref_pairs.inc"

}  // namespace ks

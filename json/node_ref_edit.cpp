// JsonNodeRef, structure editing: adding and inserting new values, copying values from
// another object, removing, clearing and retyping, merging JSON text, sorting.
#include <cstring>

#include "base/text.h"
#include "json/document_lock.h"
#include "json/engine/member_map.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/path.h"
#include "json/engine/ptr_list.h"
#include "json/engine/sort.h"
#include "json/engine/text.h"
#include "json/node_ref.h"
#include "json/node_ref_internal.h"

namespace ks {

namespace {

// Whether n lies strictly below top (top's subtree without top itself).
bool strictlyInside(const JsonNode* n, const JsonNode* top) {
  if (n == nullptr || top == nullptr) return false;
  for (const JsonNode* p = n->parent; p != nullptr; p = p->parent) {
    if (p == top) return true;
  }
  return false;
}

// Whether following path for writing from start would free n: that happens when the walk
// retypes a container that n lies below. A path that cannot be looked at (no memory for its
// steps) may free anything, so the answer is then yes and the source is copied first.
bool writeWalkFrees(JsonNode* start, Utf16ByteView path, const JsonNode* n) {
  if (start == nullptr || !strictlyInside(n, start)) return false;
  bool known = false;
  const JsonNode* retyped = firstRetypedForWrite(start, path, &known);
  return !known || strictlyInside(n, retyped);
}

// Deep copies of every member (with a copy of its name) or item of a container, all taken at
// one moment, before the container they are put into changes.
class CopySnapshot {
 public:
  CopySnapshot() = default;
  ~CopySnapshot() {
    for (int32_t i = 0; i < count_; ++i) {
      freeNode(nodes_[i]);
      heapFree(names_[i]);
    }
    heapFree(nodes_);
    heapFree(names_);
  }
  CopySnapshot(const CopySnapshot&) = delete;
  CopySnapshot& operator=(const CopySnapshot&) = delete;

  // Copies the children of src as they are now (a child whose copy fails is null).
  void fill(const JsonNode* src) {
    count_ = childCount(src);
    if (count_ <= 0) return;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of node pointers
    nodes_ = static_cast<JsonNode**>(heapAllocZero(sizeof(JsonNode*) * count_));
    names_ = static_cast<char16_t**>(heapAllocZero(sizeof(char16_t*) * count_));
    for (int32_t i = 0; i < count_; ++i) {
      const JsonNode* child = childAt(src, i);
      nodes_[i] = deepCopy(child);
      if (child != nullptr && child->key != nullptr) {
        const int32_t n = plat::lstrlenW(child->key);
        names_[i] = static_cast<char16_t*>(heapAllocZero(2 * static_cast<size_t>(n) + 2));
        std::memcpy(names_[i], child->key, 2 * static_cast<size_t>(n));
      }
    }
  }
  int32_t count() const { return count_; }
  const char16_t* name(int32_t i) const { return names_[i]; }
  // Hands copy i over to the caller.
  JsonNode* take(int32_t i) {
    JsonNode* c = nodes_[i];
    nodes_[i] = nullptr;
    return c;
  }

 private:
  int32_t count_ = 0;
  JsonNode** nodes_ = nullptr;
  char16_t** names_ = nullptr;
};

// The copying methods take their copy before following the path when the walk would free the
// source; otherwise at the point the method defines.
struct EarlyCopy {
  EarlyCopy(JsonNode* start, Utf16ByteView path, const JsonNode* src) {
    if (writeWalkFrees(start, path, src)) {
      copy = deepCopy(src);
      taken = true;
    }
  }
  ~EarlyCopy() { freeNode(copy); }
  EarlyCopy(const EarlyCopy&) = delete;
  EarlyCopy& operator=(const EarlyCopy&) = delete;
  // The early copy (handed over), or a copy of src made now.
  JsonNode* get(const JsonNode* src) {
    if (!taken) return deepCopy(src);
    JsonNode* c = copy;
    copy = nullptr;
    return c;
  }
  // The node to read the source from (the early copy while it is held).
  const JsonNode* source(const JsonNode* src) const { return taken ? copy : src; }
  JsonNode* copy = nullptr;
  bool taken = false;
};

// merge(target, source): source is an unattached tree that merge takes over; it is placed in
// the tree or freed.
bool merge(JsonNode* target, JsonNode* source, bool addMissing) {
  if (kindOf(target) == kJsonObject && kindOf(source) == kJsonObject) {
    bool ok = true;
    const int32_t n = childCount(source);
    for (int32_t i = 0; i < n && ok; ++i) {
      JsonNode* m = childAt(source, i);
      if (m == nullptr) continue;
      JsonNode* t = target->map() ? findMember(target->map(), m->key) : nullptr;
      if (t != nullptr) {
        JsonNode* c = deepCopy(m);
        ok = c != nullptr && merge(t, c, addMissing);
      } else if (addMissing) {
        JsonNode* c = deepCopy(m);
        ok = c != nullptr && putMember(target, m->key, plat::lstrlenW(m->key), c);
        if (!ok) freeNode(c);
      }
    }
    freeNode(source);
    return ok;
  }
  if (target != nullptr && target->key != nullptr && target->parent != nullptr) {
    if (putMember(target->parent, target->key, plat::lstrlenW(target->key), source)) return true;
  }
  freeNode(source);
  return false;
}

// The caller's comparison routine takes node handles.
struct CallerCompare {
  JsonCompareRoutine routine;
};
int32_t callCallerRoutine(const JsonNode* a, const JsonNode* b, int32_t flag, void* ctx) {
  return static_cast<CallerCompare*>(ctx)->routine(toHandle(a), toHandle(b), flag);
}

enum class AddHow { Member, InsertMember, Append, Insert };

// Attaches the new value v (a NewValue node) to n; false when it could not be attached.
bool attachNew(JsonNode* n, JsonNode* v, AddHow how, const Text16& name, int32_t index) {
  switch (how) {
    case AddHow::Member:
      return putMember(n, name.units(), name.length(), v);
    case AddHow::InsertMember: {
      if (kindOf(n) == kJsonObject && n->map() != nullptr &&
          findMemberUnits(n->map(), name.units(), name.length()) != nullptr) {
        return putMember(n, name.units(), name.length(), v);  // replaced in place
      }
      MemberMap* map = ensureMap(n);
      if (map == nullptr || index < 0 || index > map->count) return false;
      if (!putMember(n, name.units(), name.length(), v)) return false;
      // The new name went to the end of the order; move it to its position.
      listRemoveAt(map->order, map->order->count - 1);
      listInsertAt(map->order, index, v);
      return true;
    }
    case AddHow::Append:
      return appendChild(n, v);
    case AddHow::Insert: {
      PtrList* items = ensureList(n);
      if (items == nullptr) return false;
      v->parent = n;
      if (listInsertAt(items, index, v) < 0) {
        v->parent = nullptr;
        return false;
      }
      return true;
    }
  }
  return false;
}

// AddMember, InsertMember, AppendNew, InsertNew: a new value of the kind (made as NewValue
// makes it) attached to the node at the path.
JsonNodeRef addNew(JsonNode* start, const Text16& path, AddHow how, const Text16& name,
                   int32_t index, JsonOpt<int32_t> kind) {
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return JsonNodeRef();
  JsonNode* v = newOfKind(start, kind.value_or(kJsonNull));
  if (v == nullptr) return JsonNodeRef();
  if (!attachNew(n, v, how, name, index)) {
    freeNode(v);
    return JsonNodeRef();
  }
  return refTo(v);
}

// PutMemberCopy (sourceFirst) and SetMemberCopy.
bool memberCopy(JsonNode* start, const Text16& path, const Text16& name, const JsonNode* src,
                bool sourceFirst) {
  if (sourceFirst && src == nullptr) return false;
  EarlyCopy early(start, path.view(), src);
  JsonNode* n = writeAt(start, path);
  if (n == nullptr || src == nullptr) return false;
  JsonNode* c = early.get(src);
  if (c == nullptr) return false;
  if (!putMember(n, name.units(), name.length(), c)) {
    freeNode(c);
    return false;
  }
  return true;
}

bool appendCopy(JsonNode* start, const Text16& path, const JsonNode* src) {
  if (src == nullptr) return false;
  EarlyCopy early(start, path.view(), src);
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  JsonNode* c = early.get(src);
  if (c == nullptr) return false;
  if (!appendChild(n, c)) {
    freeNode(c);
    return false;
  }
  return true;
}

bool setItemCopy(JsonNode* start, const Text16& path, int32_t index, const JsonNode* src) {
  EarlyCopy early(start, path.view(), src);
  JsonNode* n = writeAt(start, path);
  if (n == nullptr || src == nullptr) return false;
  JsonNode* c = early.get(src);
  if (c == nullptr) return false;
  PtrList* items = ensureList(n);
  if (index < 0 || items == nullptr) {
    freeNode(c);
    return false;
  }
  if (index < items->count) {
    JsonNode* old = nodeAt(items, index);
    c->parent = n;
    items->items[index] = c;
    freeNode(old);
    return true;
  }
  while (items->count < index) {
    JsonNode* pad = newNull(n);
    if (pad == nullptr || !appendChild(n, pad)) {
      freeNode(pad);
      freeNode(c);
      return false;
    }
  }
  if (!appendChild(n, c)) {
    freeNode(c);
    return false;
  }
  return true;
}

bool setCopy(JsonNode* start, const Text16& path, const JsonNode* src0) {
  EarlyCopy early(start, path.view(), src0);
  JsonNode* n = writeAt(start, path);
  if (n == nullptr || src0 == nullptr) return false;
  const JsonNode* src = early.source(src0);
  if (src == nullptr) return false;
  const int32_t kind = src->kind;
  switch (kind) {
    case kJsonNull:
      return storeNull(n);
    case kJsonDouble:
      return storeDouble(n, src->asDouble());
    case kJsonInt64:
      return storeInt64(n, src->asInt64());
    case kJsonBool:
      return storeBool(n, src->value.halves[0] != 0);
    case kJsonString: {
      Utf16ByteString t = stringBytes(src);
      return storeText(n, t.units(), t.length());
    }
    case kJsonArray:
    case kJsonObject: {
      // The source's children are copied all at once: before the target is retyped when the
      // source is the target itself or lies below it (retyping empties or frees it), otherwise
      // after (so a source above the target sees it emptied).
      const bool below = src == n || strictlyInside(src, n);
      const bool object = kind == kJsonObject;
      CopySnapshot snap;
      if (below) snap.fill(src);
      if (object) {
        makeObject(n, 0);
      } else {
        makeArray(n, 0);
      }
      if (!below) snap.fill(src);
      for (int32_t i = 0; i < snap.count(); ++i) {
        JsonNode* c = snap.take(i);
        if (c == nullptr) continue;
        const char16_t* name = snap.name(i);
        if (!(object ? putMember(n, name, plat::lstrlenW(name), c) : appendChild(n, c))) {
          freeNode(c);
        }
      }
      break;
    }
    default:
      break;
  }
  return true;
}

bool mergeMembers(JsonNode* start, const Text16& path, const JsonNode* src0) {
  EarlyCopy early(start, path.view(), src0);
  JsonNode* n = writeAt(start, path);
  const JsonNode* src = early.source(src0);
  if (n == nullptr || kindOf(src) != kJsonObject) return false;
  // A source below the target may be freed by retyping the target or by replacing the member
  // that holds it: copy all its members first.
  const bool below = strictlyInside(src, n);
  CopySnapshot snap;
  if (below) snap.fill(src);
  const bool srcHasMap = src->map() != nullptr;
  if (kindOf(n) != kJsonObject) makeObject(n, 0);
  // A target object without a member map (parsed from {} or cleared) is an empty object:
  // putMember gives it its map, so the merge goes ahead instead of being refused.
  if (!srcHasMap) return false;
  const int32_t count = below ? snap.count() : childCount(src);
  for (int32_t i = 0; i < count; ++i) {
    const char16_t* name;
    JsonNode* c;
    if (below) {
      name = snap.name(i);
      c = snap.take(i);
    } else {
      const JsonNode* m = childAt(src, i);
      if (m == nullptr) return false;
      name = m->key;
      c = deepCopy(m);
    }
    if (c == nullptr) return false;
    if (!putMember(n, name, plat::lstrlenW(name), c)) {
      freeNode(c);
      return false;
    }
  }
  return true;
}

bool appendItems(JsonNode* start, const Text16& path, const JsonNode* src0) {
  EarlyCopy early(start, path.view(), src0);
  JsonNode* n = writeAt(start, path);
  const JsonNode* src = early.source(src0);
  if (n == nullptr || kindOf(src) != kJsonArray) return false;
  const bool below = strictlyInside(src, n);
  CopySnapshot snap;
  if (below) snap.fill(src);
  const bool hadList = src->list() != nullptr;
  if (ensureList(n) == nullptr || !hadList) return false;
  const int32_t count = below ? snap.count() : childCount(src);
  for (int32_t i = 0; i < count; ++i) {
    JsonNode* c;
    if (below) {
      c = snap.take(i);
    } else {
      const JsonNode* item = childAt(src, i);
      if (item == nullptr) continue;
      c = deepCopy(item);
    }
    if (c == nullptr) return false;
    if (!appendChild(n, c)) {
      freeNode(c);
      return false;
    }
  }
  return true;
}

bool removeItemOf(JsonNode* n, int32_t index) {
  if (kindOf(n) != kJsonArray || n->list() == nullptr) return false;
  JsonNode* item = nodeAt(n->list(), index);
  if (item == nullptr || !listRemoveAt(n->list(), index)) return false;
  freeNode(item);
  return true;
}

bool removeNamed(JsonNode* n, const Text16& name) {
  if (kindOf(n) != kJsonObject || n->map() == nullptr) return false;
  JsonNode* m = findMemberUnits(n->map(), name.units(), name.length());
  if (m == nullptr) return false;
  return removeMember(n, m->key);
}

bool mergeJsonAt(JsonNode* start, const Text16& path, const Text16& json, JsonOpt<int32_t> options,
                 JsonOpt<bool> addMissing) {
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  JsonNode* v = newObject(n);
  if (v == nullptr) return false;
  int32_t pos = 0;
  if (parseInto(v, json.view(), static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)),
                &pos) != kParseOk) {
    freeNode(v);
    return false;
  }
  return merge(n, v, addMissing.value_or(false));
}

void sortByRoutineOf(JsonNode* n, JsonCompareRoutine routine, JsonOpt<int32_t> flag) {
  if (n == nullptr || routine == nullptr) return;
  CallerCompare ctx{routine};
  sortWith(n, callCallerRoutine, flag.value_or(0), &ctx);
}

// SetObject, SetArray: the node at the path made an empty container (its content is lost).
bool retypeAt(JsonNode* start, const Text16& path, int32_t kind, int32_t room) {
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  if (kind == kJsonObject) {
    makeObject(n, room);
  } else {
    makeArray(n, room);
  }
  return true;
}

// ---- the helpers of the methods, one for both text forms ----------------------------------

JsonNodeRef addMemberAt(JsonNode* start, const Text16& path, const Text16& name,
                        JsonOpt<int32_t> kind) {
  return addNew(start, path, AddHow::Member, name, 0, kind);
}
JsonNodeRef insertMemberAt(JsonNode* start, const Text16& path, int32_t index, const Text16& name,
                           JsonOpt<int32_t> kind) {
  return addNew(start, path, AddHow::InsertMember, name, index, kind);
}
JsonNodeRef appendNewAt(JsonNode* start, const Text16& path, JsonOpt<int32_t> kind) {
  return addNew(start, path, AddHow::Append, Utf16ByteView(), 0, kind);
}
JsonNodeRef insertNewAt(JsonNode* start, const Text16& path, int32_t index, JsonOpt<int32_t> kind) {
  return addNew(start, path, AddHow::Insert, Utf16ByteView(), index, kind);
}
bool putMemberCopyAt(JsonNode* start, const Text16& path, const Text16& name,
                     const JsonNodeRef* source) {
  return memberCopy(start, path, name, sourceNode(source), true);
}
bool setMemberCopyAt(JsonNode* start, const Text16& path, const Text16& name,
                     const JsonNodeRef* source) {
  return memberCopy(start, path, name, sourceNode(source), false);
}
bool appendCopyAt(JsonNode* start, const Text16& path, const JsonNodeRef* source) {
  return appendCopy(start, path, sourceNode(source));
}
bool setItemCopyAt(JsonNode* start, const Text16& path, int32_t index, const JsonNodeRef* source) {
  return setItemCopy(start, path, index, sourceNode(source));
}
bool setCopyAt(JsonNode* start, const Text16& path, const JsonNodeRef* source) {
  return setCopy(start, path, sourceNode(source));
}
bool mergeMembersAt(JsonNode* start, const Text16& path, const JsonNodeRef* source) {
  return mergeMembers(start, path, sourceNode(source));
}
bool appendItemsAt(JsonNode* start, const Text16& path, const JsonNodeRef* source) {
  return appendItems(start, path, sourceNode(source));
}
bool removeMemberAt(JsonNode* start, const Text16& path, const Text16& name) {
  return removeNamed(writeAt(start, path), name);
}
bool removeItemAt(JsonNode* start, const Text16& path, int32_t index) {
  return removeItemOf(writeAt(start, path), index);
}
void clearAt(JsonNode* start, const Text16& path) {
  clearContent(writeAt(start, path));
}
bool setObjectAt(JsonNode* start, const Text16& path, JsonOpt<int32_t> buckets) {
  return retypeAt(start, path, kJsonObject, buckets.value_or(kDefaultBuckets));
}
bool setArrayAt(JsonNode* start, const Text16& path, JsonOpt<int32_t> capacity) {
  return retypeAt(start, path, kJsonArray, capacity.value_or(kDefaultListCapacity));
}
bool sortByNameAt(JsonNode* start, const Text16& path, JsonOpt<bool> descending,
                  JsonOpt<bool> ignoreCase) {
  return sortByKey(readAt(start, path), descending.value_or(false), ignoreCase.value_or(false));
}
void sortByRoutineAt(JsonNode* start, const Text16& path, JsonCompareRoutine routine,
                     JsonOpt<int32_t> flag, JsonOpt<int32_t> /*unused*/) {
  sortByRoutineOf(readAt(start, path), routine, flag);
}

}  // namespace

JsonNodeRef JsonNodeRef::AddMember(const char* path, const char* name, JsonOpt<int32_t> kind) {
  return locked<addMemberAt>(path, name, kind);
}
JsonNodeRef JsonNodeRef::AddMemberUtf16(Utf16ByteView path, Utf16ByteView name,
                                        JsonOpt<int32_t> kind) {
  return locked<addMemberAt>(path, name, kind);
}
JsonNodeRef JsonNodeRef::InsertMember(const char* path, int32_t index, const char* name,
                                      JsonOpt<int32_t> kind) {
  return locked<insertMemberAt>(path, index, name, kind);
}
JsonNodeRef JsonNodeRef::InsertMemberUtf16(Utf16ByteView path, int32_t index, Utf16ByteView name,
                                           JsonOpt<int32_t> kind) {
  return locked<insertMemberAt>(path, index, name, kind);
}
JsonNodeRef JsonNodeRef::AppendNew(const char* path, JsonOpt<int32_t> kind) {
  return locked<appendNewAt>(path, kind);
}
JsonNodeRef JsonNodeRef::AppendNewUtf16(Utf16ByteView path, JsonOpt<int32_t> kind) {
  return locked<appendNewAt>(path, kind);
}
JsonNodeRef JsonNodeRef::InsertNew(const char* path, int32_t index, JsonOpt<int32_t> kind) {
  return locked<insertNewAt>(path, index, kind);
}
JsonNodeRef JsonNodeRef::InsertNewUtf16(Utf16ByteView path, int32_t index, JsonOpt<int32_t> kind) {
  return locked<insertNewAt>(path, index, kind);
}

bool JsonNodeRef::PutMemberCopy(const char* path, const char* name, const JsonNodeRef* source) {
  return locked<putMemberCopyAt>(path, name, source);
}
bool JsonNodeRef::PutMemberCopyUtf16(Utf16ByteView path, Utf16ByteView name,
                                     const JsonNodeRef* source) {
  return locked<putMemberCopyAt>(path, name, source);
}
bool JsonNodeRef::SetMemberCopy(const char* path, const char* name, const JsonNodeRef* source) {
  return locked<setMemberCopyAt>(path, name, source);
}
bool JsonNodeRef::SetMemberCopyUtf16(Utf16ByteView path, Utf16ByteView name,
                                     const JsonNodeRef* source) {
  return locked<setMemberCopyAt>(path, name, source);
}
bool JsonNodeRef::AppendCopy(const char* path, const JsonNodeRef* source) {
  return locked<appendCopyAt>(path, source);
}
bool JsonNodeRef::AppendCopyUtf16(Utf16ByteView path, const JsonNodeRef* source) {
  return locked<appendCopyAt>(path, source);
}
bool JsonNodeRef::SetItemCopy(const char* path, int32_t index, const JsonNodeRef* source) {
  return locked<setItemCopyAt>(path, index, source);
}
bool JsonNodeRef::SetItemCopyUtf16(Utf16ByteView path, int32_t index, const JsonNodeRef* source) {
  return locked<setItemCopyAt>(path, index, source);
}
bool JsonNodeRef::SetCopy(const char* path, const JsonNodeRef* source) {
  return locked<setCopyAt>(path, source);
}
bool JsonNodeRef::SetCopyUtf16(Utf16ByteView path, const JsonNodeRef* source) {
  return locked<setCopyAt>(path, source);
}
// The two methods without a Utf16 form.
bool JsonNodeRef::MergeMembers(const char* path, const JsonNodeRef* source) {
  return locked<mergeMembersAt>(path, source);
}
bool JsonNodeRef::AppendItems(const char* path, const JsonNodeRef* source) {
  return locked<appendItemsAt>(path, source);
}

bool JsonNodeRef::RemoveMember(const char* path, const char* name) {
  return locked<removeMemberAt>(path, name);
}
bool JsonNodeRef::RemoveMemberUtf16(Utf16ByteView path, Utf16ByteView name) {
  return locked<removeMemberAt>(path, name);
}
bool JsonNodeRef::RemoveItem(const char* path, int32_t index) {
  return locked<removeItemAt>(path, index);
}
bool JsonNodeRef::RemoveItemUtf16(Utf16ByteView path, int32_t index) {
  return locked<removeItemAt>(path, index);
}
void JsonNodeRef::Clear(const char* path) {
  locked<clearAt>(path);
}
void JsonNodeRef::ClearUtf16(Utf16ByteView path) {
  locked<clearAt>(path);
}
bool JsonNodeRef::SetObject(const char* path, JsonOpt<int32_t> buckets) {
  return locked<setObjectAt>(path, buckets);
}
bool JsonNodeRef::SetObjectUtf16(Utf16ByteView path, JsonOpt<int32_t> buckets) {
  return locked<setObjectAt>(path, buckets);
}
bool JsonNodeRef::SetArray(const char* path, JsonOpt<int32_t> capacity) {
  return locked<setArrayAt>(path, capacity);
}
bool JsonNodeRef::SetArrayUtf16(Utf16ByteView path, JsonOpt<int32_t> capacity) {
  return locked<setArrayAt>(path, capacity);
}
bool JsonNodeRef::MergeJson(const char* path, const char* json, JsonOpt<int32_t> options,
                            JsonOpt<bool> addMissing) {
  return locked<mergeJsonAt>(path, json, options, addMissing);
}
bool JsonNodeRef::MergeJsonUtf16(Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options,
                                 JsonOpt<bool> addMissing) {
  return locked<mergeJsonAt>(path, json, options, addMissing);
}
bool JsonNodeRef::SortByName(const char* path, JsonOpt<bool> descending, JsonOpt<bool> ignoreCase) {
  return locked<sortByNameAt>(path, descending, ignoreCase);
}
bool JsonNodeRef::SortByNameUtf16(Utf16ByteView path, JsonOpt<bool> descending,
                                  JsonOpt<bool> ignoreCase) {
  return locked<sortByNameAt>(path, descending, ignoreCase);
}
void JsonNodeRef::SortByRoutine(const char* path, JsonCompareRoutine routine, JsonOpt<int32_t> flag,
                                JsonOpt<int32_t> unused) {
  locked<sortByRoutineAt>(path, routine, flag, unused);
}
void JsonNodeRef::SortByRoutineUtf16(Utf16ByteView path, JsonCompareRoutine routine,
                                     JsonOpt<int32_t> flag, JsonOpt<int32_t> unused) {
  locked<sortByRoutineAt>(path, routine, flag, unused);
}

}  // namespace ks

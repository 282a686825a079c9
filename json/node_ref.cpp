// JsonNodeRef: every method takes the object's lock for its whole run (set up on first use),
// converts its arguments, follows its path and does its work with the engine operations.
#include "json/node_ref.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/text.h"
#include "json/document_lock.h"
#include "json/document_table.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/path.h"
#include "json/engine/serializer.h"
#include "json/engine/sort.h"
#include "json/engine/text.h"
#include "platform/gbk.h"

static_assert(sizeof(void*) == 4, "node handles are 32-bit addresses");

void JsonObjectLayout::check() {
  static_assert(sizeof(JsonNodeRef) == kSize, "object record is 36 bytes");
  static_assert(offsetof(JsonNodeRef, methods) == kMethods &&
                    offsetof(JsonNodeRef, node) == kNode && offsetof(JsonNodeRef, lock) == kLock &&
                    offsetof(JsonNodeRef, lockSetUp) == kLockSetUp,
                "object record layout");
}

namespace {

constexpr uint32_t kSpinCount = 4000;

JsonNode* fromHandle(int32_t h) {
  return reinterpret_cast<JsonNode*>(static_cast<uintptr_t>(static_cast<uint32_t>(h)));
}
int32_t toHandle(const JsonNode* n) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(n));
}

// A text argument in UTF-16: converted from code page 936, or a caller's byte string as is.
class Text16 {
 public:
  explicit Text16(const char* gbk) : owned_(gbkToUtf16(gbk)), view_(owned_.view()) {}
  explicit Text16(Utf16ByteView v) : view_(v) {}
  Utf16ByteView view() const { return view_; }
  const char16_t* units() const { return reinterpret_cast<const char16_t*>(view_.bytes); }
  int32_t length() const { return textUnits(view_); }

 private:
  Utf16ByteString owned_;
  Utf16ByteView view_;
};

// Result texts: code page 936 plug-in text, or a UTF-16 byte string with its NUL unit.
char* gbkResult(const char16_t* units) {
  return utf16ToGbk(units);
}
Utf16ByteString utf16Result(const char16_t* units) {
  return Utf16ByteString::ofUnits(units, plat::lstrlenW(units));
}

const JsonNode* sourceNode(const JsonNodeRef* source) {
  return source ? fromHandle(source->GetNodeHandle()) : nullptr;
}

// Whether n lies strictly below top (top's subtree without top itself).
bool strictlyInside(const JsonNode* n, const JsonNode* top) {
  if (n == nullptr || top == nullptr) return false;
  for (const JsonNode* p = n->parent; p != nullptr; p = p->parent) {
    if (p == top) return true;
  }
  return false;
}

// Whether following path for writing from start would free n: that happens when a container
// on the way is retyped to the other container kind while n lies below it. Walks the tree as
// it is now, without changing it.
bool writeWalkFrees(JsonNode* start, Utf16ByteView path, const JsonNode* n) {
  if (start == nullptr || !strictlyInside(n, start)) return false;
  PtrList* segs = parsePath(start->heap, path);
  if (segs == nullptr) return false;
  bool frees = false;
  JsonNode* cur = start;
  for (int32_t i = 0; i < segs->count && cur != nullptr; ++i) {
    const PathSegment* s = static_cast<const PathSegment*>(listGet(segs, i));
    if (s->segKind == kSegMember) {
      if (cur->kind != kJsonObject) {
        frees = strictlyInside(n, cur);
        break;
      }
      cur = memberNamed(cur, s->name);
    } else {
      if (cur->kind != kJsonArray) {
        frees = strictlyInside(n, cur);
        break;
      }
      int32_t index = s->index < 0 ? childCount(cur) : s->index;
      cur = childAt(cur, index);
    }
  }
  freePath(segs);
  return frees;
}

// Double → signed 64-bit, truncated toward zero; outside the range or NaN: INT64_MIN.
int64_t truncateToInt64(double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the longest prefix of s that atof reads as a decimal number: white space, an
// optional sign, digits with at most one point (at least one digit), then an exponent when
// digits follow its mark. s itself when there is none.
char* decimalPrefixEnd(char* s) {
  char* p = s;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  if (*p == '+' || *p == '-') ++p;
  bool digits = false;
  while (isDecimalDigit(*p)) {
    ++p;
    digits = true;
  }
  if (*p == '.') {
    ++p;
    while (isDecimalDigit(*p)) {
      ++p;
      digits = true;
    }
  }
  if (!digits) return s;
  if (*p == 'e' || *p == 'E') {
    char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (isDecimalDigit(*q)) {
      while (isDecimalDigit(*q)) ++q;
      p = q;
    }
  }
  return p;
}

// A String's text read as a decimal number: full-width forms (A3 A1 ... A3 FE) become ASCII
// 21 ... 7E and the full-width space (A1 A1) a space, then atof.
double stringToDouble(const char16_t* text) {
  if (text == nullptr) return 0;
  char* gbk = utf16ToGbk(text);
  if (gbk == nullptr) return 0;
  unsigned char* in = reinterpret_cast<unsigned char*>(gbk);
  unsigned char* out = in;
  while (*in != 0) {
    if (ks::gbk::isPair(in[0], in[1])) {
      if (in[0] == 0xA3 && in[1] >= 0xA1 && in[1] <= 0xFE) {
        *out++ = static_cast<unsigned char>(in[1] - 0x80);
      } else if (in[0] == 0xA1 && in[1] == 0xA1) {
        *out++ = ' ';
      } else {
        *out++ = in[0];
        *out++ = in[1];
      }
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
  // Only a decimal number is read: the C library's atof of the development build would also
  // take hexadecimal numbers, inf and nan, which the product's runtime reads as 0.
  *decimalPrefixEnd(gbk) = 0;
  double v = std::atof(gbk);
  textFree(gbk);
  return v;
}

// Replaces a node's content by a scalar (SetNull, SetBool, SetInt64, SetDouble).
void storeNull(JsonNode* n) {
  clearContent(n);
  n->kind = kJsonNull;
}
void storeBool(JsonNode* n, bool b) {
  clearContent(n);
  n->kind = kJsonBool;
  n->setInt64(0);
  n->value.halves[0] = b ? 1 : 0;
  n->numText = b ? heapCopyUnits(u"true", 4, n->heap) : heapCopyUnits(u"false", 5, n->heap);
}
void storeInt64(JsonNode* n, int64_t v) {
  clearContent(n);
  n->kind = kJsonInt64;
  n->setInt64(v);
  char16_t t[kNumberTextMax];
  n->numText = heapCopyUnits(t, formatInt64Utf16(v, t), n->heap);
}
void storeDouble(JsonNode* n, double v) {
  clearContent(n);
  n->kind = kJsonDouble;
  n->setDouble(v);
  char16_t t[kNumberTextMax];
  n->numText = heapCopyUnits(t, formatDoubleUtf16(v, t), n->heap);
}
// A String holding a copy of n units; the empty text is stored as a single NUL unit.
void storeText(JsonNode* n, const char16_t* units, int32_t len) {
  clearContent(n);
  n->kind = kJsonString;
  char16_t* t = len > 0
                    ? heapCopyUnits(units, len, n->heap)
                    : static_cast<char16_t*>(plat::HeapAlloc(n->heap, plat::kHeapZeroMemory, 2));
  n->value.ptr = t;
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

}  // namespace

// ---- record, lock and handle ----------------------------------------------------------------

JsonNodeRef::JsonNodeRef() : JsonNodeRef(kJsonNodeRefMethods) {}

JsonNodeRef::JsonNodeRef(const void* const* table)
    : methods(table), node(nullptr), lock{}, lockSetUp(0) {}

JsonNodeRef::JsonNodeRef(const void* const* table, const JsonNodeRef& o)
    : methods(table), node(o.node), lock{}, lockSetUp(0) {
  if (o.lockSetUp == 1) SetUpLock();
}

JsonNodeRef::JsonNodeRef(const JsonNodeRef& o) : JsonNodeRef(kJsonNodeRefMethods, o) {}

JsonNodeRef& JsonNodeRef::operator=(const JsonNodeRef& o) {
  if (this == &o) return *this;
  if (lockSetUp == 1) DeleteLock();
  std::memset(&lock, 0, sizeof lock);
  node = o.node;
  if (o.lockSetUp == 1) SetUpLock();
  return *this;
}

JsonNodeRef::~JsonNodeRef() {
  if (lockSetUp == 1) DeleteLock();
  std::memset(&lock, 0, sizeof lock);
}

void JsonNodeRef::SetUpLock() {
  if (lockSetUp != 0) return;
  plat::InitializeCriticalSectionAndSpinCount(&lock, kSpinCount);
  lockSetUp = 1;
}

void JsonNodeRef::DeleteLock() {
  plat::DeleteCriticalSection(&lock);
  lockSetUp = 0;
}

plat::CriticalSection* JsonNodeRef::GetLock() {
  return &lock;
}
int32_t JsonNodeRef::IsLockSetUp() const {
  return lockSetUp == 1 ? 1 : 0;
}
bool JsonNodeRef::HasValue() const {
  return node != nullptr;
}
int32_t JsonNodeRef::GetNodeHandle() const {
  return toHandle(node);
}

void JsonNodeRef::SetNodeHandle(int32_t handle) {
  JsonLockGuard g(this);
  node = fromHandle(handle);
}

int32_t JsonNodeRef::NewValue(int32_t kind) {
  JsonLockGuard g(this);
  if (node == nullptr) return 0;
  JsonNode* v = nullptr;
  switch (kind) {
    case kJsonNull:
      v = newNull(node);
      break;
    case kJsonDouble:
      v = newDouble(node, 0.0);
      break;
    case kJsonInt64:
      v = newInt64(node, 0);
      break;
    case kJsonBool:
      v = newBool(node, false);
      break;
    case kJsonString:
      v = newString(node, nullptr, 0);
      break;
    case kJsonArray:
      v = newArray(node);
      break;
    case kJsonObject:
      v = newObject(node);
      break;
    default:
      return 0;
  }
  return toHandle(v);
}

JsonNode* JsonNodeRef::nodeForRead(Utf16ByteView path) {
  return resolveForRead(node, path);
}
JsonNode* JsonNodeRef::nodeForWrite(Utf16ByteView path) {
  return resolveForWrite(node, path);
}

// ---- typed values -----------------------------------------------------------------------------

namespace {

// Texts a reader gives for a node: numText for numbers and booleans, the text of a String.
const char16_t* textOf(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
    case kJsonInt64:
    case kJsonBool:
      return n->numText;
    case kJsonString:
      return n->text();
    default:
      return nullptr;
  }
}
const char16_t* numberTextOf(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
    case kJsonInt64:
    case kJsonBool:
      return n->numText;
    default:
      return nullptr;
  }
}
double doubleOf(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
      return n->asDouble();
    case kJsonInt64:
      return static_cast<double>(n->asInt64());
    case kJsonBool:
      return n->value.halves[0] != 0 ? 1.0 : 0.0;
    case kJsonString:
      return stringToDouble(n->text());
    default:
      return 0;
  }
}
int64_t int64Of(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
      return truncateToInt64(n->asDouble());
    case kJsonInt64:
      return n->asInt64();
    case kJsonBool:
      return n->value.halves[0] != 0 ? 1 : 0;
    case kJsonString:
      return n->text() ? plat::wtoi64(n->text()) : 0;
    default:
      return 0;
  }
}
int32_t intOf(const JsonNode* n) {
  if (kindOf(n) == kJsonString) return n->text() ? plat::StrToIntW(n->text()) : 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64Of(n))));
}
int32_t initialCharsOf(JsonOpt<int32_t> v) {
  return v.has_value() && *v > 0 ? *v : 1024;
}

}  // namespace

char* JsonNodeRef::GetText(const char* path) {
  JsonLockGuard g(this);
  return gbkResult(textOf(nodeForRead(Text16(path).view())));
}
Utf16ByteString JsonNodeRef::GetTextUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return utf16Result(textOf(nodeForRead(path)));
}
char* JsonNodeRef::GetNumberText(const char* path) {
  JsonLockGuard g(this);
  return gbkResult(numberTextOf(nodeForRead(Text16(path).view())));
}
Utf16ByteString JsonNodeRef::GetNumberTextUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return utf16Result(numberTextOf(nodeForRead(path)));
}
bool JsonNodeRef::GetBool(const char* path) {
  JsonLockGuard g(this);
  return truthOf(nodeForRead(Text16(path).view()));
}
bool JsonNodeRef::GetBoolUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return truthOf(nodeForRead(path));
}
double JsonNodeRef::GetDouble(const char* path) {
  JsonLockGuard g(this);
  return doubleOf(nodeForRead(Text16(path).view()));
}
double JsonNodeRef::GetDoubleUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return doubleOf(nodeForRead(path));
}
int64_t JsonNodeRef::GetInt64(const char* path) {
  JsonLockGuard g(this);
  return int64Of(nodeForRead(Text16(path).view()));
}
int64_t JsonNodeRef::GetInt64Utf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return int64Of(nodeForRead(path));
}
int32_t JsonNodeRef::GetInt(const char* path) {
  JsonLockGuard g(this);
  return intOf(nodeForRead(Text16(path).view()));
}
int32_t JsonNodeRef::GetIntUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return intOf(nodeForRead(path));
}
char* JsonNodeRef::GetJson(const char* path, JsonOpt<bool> pretty, JsonOpt<bool> escape,
                           JsonOpt<int32_t> initialChars) {
  JsonLockGuard g(this);
  return toJsonText(nodeForRead(Text16(path).view()), pretty.value_or(false), escape.value_or(true),
                    initialCharsOf(initialChars));
}
Utf16ByteString JsonNodeRef::GetJsonUtf16(Utf16ByteView path, JsonOpt<bool> pretty,
                                          JsonOpt<bool> escape, JsonOpt<int32_t> initialChars) {
  JsonLockGuard g(this);
  return toJsonUtf16(nodeForRead(path), pretty.value_or(false), escape.value_or(true),
                     initialCharsOf(initialChars));
}

namespace {

// Follows path for writing and applies store to the node; false when there is no node.
template <class F>
bool writeAt(JsonNode* start, Utf16ByteView path, F store) {
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr) return false;
  store(n);
  return true;
}

bool setJsonAt(JsonNode* start, Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options) {
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr) return false;
  int32_t pos = 0;
  return parseInto(n, json, static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)), &pos) ==
         ParseOk;
}

}  // namespace

bool JsonNodeRef::SetNull(const char* path) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(), storeNull);
}
bool JsonNodeRef::SetNullUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return writeAt(node, path, storeNull);
}
bool JsonNodeRef::SetBool(const char* path, bool b) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(), [b](JsonNode* n) { storeBool(n, b); });
}
bool JsonNodeRef::SetBoolUtf16(Utf16ByteView path, bool b) {
  JsonLockGuard g(this);
  return writeAt(node, path, [b](JsonNode* n) { storeBool(n, b); });
}
bool JsonNodeRef::SetInt(const char* path, int32_t v) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(), [v](JsonNode* n) { storeInt64(n, v); });
}
bool JsonNodeRef::SetIntUtf16(Utf16ByteView path, int32_t v) {
  JsonLockGuard g(this);
  return writeAt(node, path, [v](JsonNode* n) { storeInt64(n, v); });
}
bool JsonNodeRef::SetInt64(const char* path, int64_t v) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(), [v](JsonNode* n) { storeInt64(n, v); });
}
bool JsonNodeRef::SetInt64Utf16(Utf16ByteView path, int64_t v) {
  JsonLockGuard g(this);
  return writeAt(node, path, [v](JsonNode* n) { storeInt64(n, v); });
}
bool JsonNodeRef::SetDouble(const char* path, double v) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(), [v](JsonNode* n) { storeDouble(n, v); });
}
bool JsonNodeRef::SetDoubleUtf16(Utf16ByteView path, double v) {
  JsonLockGuard g(this);
  return writeAt(node, path, [v](JsonNode* n) { storeDouble(n, v); });
}
bool JsonNodeRef::SetText(const char* path, const char* text) {
  JsonLockGuard g(this);
  Text16 t(text);
  return writeAt(node, Text16(path).view(),
                 [&t](JsonNode* n) { storeText(n, t.units(), t.length()); });
}
bool JsonNodeRef::SetTextUtf16(Utf16ByteView path, Utf16ByteView text) {
  JsonLockGuard g(this);
  Text16 t(text);
  return writeAt(node, path, [&t](JsonNode* n) { storeText(n, t.units(), t.length()); });
}
bool JsonNodeRef::SetJson(const char* path, const char* json, JsonOpt<int32_t> options) {
  JsonLockGuard g(this);
  return setJsonAt(node, Text16(path).view(), Text16(json).view(), options);
}
bool JsonNodeRef::SetJsonUtf16(Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options) {
  JsonLockGuard g(this);
  return setJsonAt(node, path, json, options);
}

// ---- structure editing --------------------------------------------------------------------------

namespace {

enum class AddHow { Member, InsertMember, Append, Insert };

// Attaches the new value v (a NewValue node) to n; false when it could not be attached.
bool attachNew(JsonNode* n, JsonNode* v, AddHow how, const Text16* name, int32_t index) {
  switch (how) {
    case AddHow::Member:
      return putMember(n, name->units(), name->length(), v);
    case AddHow::InsertMember: {
      if (kindOf(n) == kJsonObject && n->map() != nullptr &&
          findMemberUnits(n->map(), name->units(), name->length()) != nullptr) {
        return putMember(n, name->units(), name->length(), v);  // replaced in place
      }
      if (kindOf(n) != kJsonObject) makeObject(n, 0);
      if (n->map() == nullptr) n->value.ptr = mapCreate(n->heap, 0);
      MemberMap* map = n->map();
      if (map == nullptr || index < 0 || index > map->count) return false;
      if (!putMember(n, name->units(), name->length(), v)) return false;
      // The new name went to the end of the order; move it to its position.
      listRemoveAt(map->order, map->order->count - 1);
      listInsertAt(map->order, index, v);
      return true;
    }
    case AddHow::Append:
      return appendChild(n, v);
    case AddHow::Insert: {
      if (kindOf(n) != kJsonArray) makeArray(n, 0);
      if (n->list() == nullptr) n->value.ptr = listCreate(n->heap, 0);
      if (n->list() == nullptr) return false;
      v->parent = n;
      if (listInsertAt(n->list(), index, v) < 0) {
        v->parent = nullptr;
        return false;
      }
      return true;
    }
  }
  return false;
}

}  // namespace

JsonNodeRef JsonNodeRef::addNew(Utf16ByteView path, int32_t how, const void* name, int32_t index,
                                JsonOpt<int32_t> kind) {
  JsonNodeRef result;
  JsonNode* n = nodeForWrite(path);
  if (n == nullptr) return result;
  JsonNode* v = fromHandle(NewValue(kind.value_or(kJsonNull)));
  if (v == nullptr) return result;
  if (!attachNew(n, v, static_cast<AddHow>(how), static_cast<const Text16*>(name), index)) {
    freeNode(v);
    return result;
  }
  result.SetNodeHandle(toHandle(v));
  return result;
}

JsonNodeRef JsonNodeRef::AddMember(const char* path, const char* name, JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  Text16 n(name);
  return addNew(Text16(path).view(), static_cast<int32_t>(AddHow::Member), &n, 0, kind);
}
JsonNodeRef JsonNodeRef::AddMemberUtf16(Utf16ByteView path, Utf16ByteView name,
                                        JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  Text16 n(name);
  return addNew(path, static_cast<int32_t>(AddHow::Member), &n, 0, kind);
}
JsonNodeRef JsonNodeRef::InsertMember(const char* path, int32_t index, const char* name,
                                      JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  Text16 n(name);
  return addNew(Text16(path).view(), static_cast<int32_t>(AddHow::InsertMember), &n, index, kind);
}
JsonNodeRef JsonNodeRef::InsertMemberUtf16(Utf16ByteView path, int32_t index, Utf16ByteView name,
                                           JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  Text16 n(name);
  return addNew(path, static_cast<int32_t>(AddHow::InsertMember), &n, index, kind);
}
JsonNodeRef JsonNodeRef::AppendNew(const char* path, JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  return addNew(Text16(path).view(), static_cast<int32_t>(AddHow::Append), nullptr, 0, kind);
}
JsonNodeRef JsonNodeRef::AppendNewUtf16(Utf16ByteView path, JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  return addNew(path, static_cast<int32_t>(AddHow::Append), nullptr, 0, kind);
}
JsonNodeRef JsonNodeRef::InsertNew(const char* path, int32_t index, JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  return addNew(Text16(path).view(), static_cast<int32_t>(AddHow::Insert), nullptr, index, kind);
}
JsonNodeRef JsonNodeRef::InsertNewUtf16(Utf16ByteView path, int32_t index, JsonOpt<int32_t> kind) {
  JsonLockGuard g(this);
  return addNew(path, static_cast<int32_t>(AddHow::Insert), nullptr, index, kind);
}

namespace {

// PutMemberCopy (sourceFirst) and SetMemberCopy.
bool memberCopy(JsonNode* start, Utf16ByteView path, const Text16& name, const JsonNode* src,
                bool sourceFirst) {
  if (sourceFirst && src == nullptr) return false;
  EarlyCopy early(start, path, src);
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr || src == nullptr) return false;
  JsonNode* c = early.get(src);
  if (c == nullptr) return false;
  if (!putMember(n, name.units(), name.length(), c)) {
    freeNode(c);
    return false;
  }
  return true;
}

bool appendCopy(JsonNode* start, Utf16ByteView path, const JsonNode* src) {
  if (src == nullptr) return false;
  EarlyCopy early(start, path, src);
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr) return false;
  JsonNode* c = early.get(src);
  if (c == nullptr) return false;
  if (!appendChild(n, c)) {
    freeNode(c);
    return false;
  }
  return true;
}

bool setItemCopy(JsonNode* start, Utf16ByteView path, int32_t index, const JsonNode* src) {
  EarlyCopy early(start, path, src);
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr || src == nullptr) return false;
  JsonNode* c = early.get(src);
  if (c == nullptr) return false;
  if (kindOf(n) != kJsonArray) makeArray(n, 0);
  if (n->list() == nullptr) n->value.ptr = listCreate(n->heap, 0);
  PtrList* items = n->list();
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

bool setCopy(JsonNode* start, Utf16ByteView path, const JsonNode* src0) {
  EarlyCopy early(start, path, src0);
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr || src0 == nullptr) return false;
  const JsonNode* src = early.source(src0);
  if (src == nullptr) return false;
  const int32_t kind = src->kind;
  switch (kind) {
    case kJsonNull:
      storeNull(n);
      break;
    case kJsonDouble:
      storeDouble(n, src->asDouble());
      break;
    case kJsonInt64:
      storeInt64(n, src->asInt64());
      break;
    case kJsonBool:
      storeBool(n, src->value.halves[0] != 0);
      break;
    case kJsonString: {
      Utf16ByteString t = stringBytes(src);
      storeText(n, t.units(), t.length());
      break;
    }
    case kJsonArray:
    case kJsonObject: {
      // The source's children are copied all at once: before the target is retyped when the
      // source lies below it (retyping frees it), otherwise after (so a source above the
      // target sees it emptied, and the target copied onto itself stays empty).
      const bool below = strictlyInside(src, n);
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

bool mergeMembers(JsonNode* start, Utf16ByteView path, const JsonNode* src0) {
  EarlyCopy early(start, path, src0);
  JsonNode* n = resolveForWrite(start, path);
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

bool appendItems(JsonNode* start, Utf16ByteView path, const JsonNode* src0) {
  EarlyCopy early(start, path, src0);
  JsonNode* n = resolveForWrite(start, path);
  const JsonNode* src = early.source(src0);
  if (n == nullptr || kindOf(src) != kJsonArray) return false;
  const bool below = strictlyInside(src, n);
  CopySnapshot snap;
  if (below) snap.fill(src);
  const bool hadList = src->list() != nullptr;
  if (kindOf(n) != kJsonArray) makeArray(n, 0);
  if (n->list() == nullptr) n->value.ptr = listCreate(n->heap, 0);
  if (!hadList || n->list() == nullptr) return false;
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

}  // namespace

bool JsonNodeRef::PutMemberCopy(const char* path, const char* name, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return memberCopy(node, Text16(path).view(), Text16(name), sourceNode(source), true);
}
bool JsonNodeRef::PutMemberCopyUtf16(Utf16ByteView path, Utf16ByteView name,
                                     const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return memberCopy(node, path, Text16(name), sourceNode(source), true);
}
bool JsonNodeRef::SetMemberCopy(const char* path, const char* name, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return memberCopy(node, Text16(path).view(), Text16(name), sourceNode(source), false);
}
bool JsonNodeRef::SetMemberCopyUtf16(Utf16ByteView path, Utf16ByteView name,
                                     const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return memberCopy(node, path, Text16(name), sourceNode(source), false);
}
bool JsonNodeRef::AppendCopy(const char* path, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return appendCopy(node, Text16(path).view(), sourceNode(source));
}
bool JsonNodeRef::AppendCopyUtf16(Utf16ByteView path, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return appendCopy(node, path, sourceNode(source));
}
bool JsonNodeRef::SetItemCopy(const char* path, int32_t index, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return setItemCopy(node, Text16(path).view(), index, sourceNode(source));
}
bool JsonNodeRef::SetItemCopyUtf16(Utf16ByteView path, int32_t index, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return setItemCopy(node, path, index, sourceNode(source));
}
bool JsonNodeRef::SetCopy(const char* path, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return setCopy(node, Text16(path).view(), sourceNode(source));
}
bool JsonNodeRef::SetCopyUtf16(Utf16ByteView path, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return setCopy(node, path, sourceNode(source));
}
bool JsonNodeRef::MergeMembers(const char* path, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return mergeMembers(node, Text16(path).view(), sourceNode(source));
}
bool JsonNodeRef::AppendItems(const char* path, const JsonNodeRef* source) {
  JsonLockGuard g(this);
  return appendItems(node, Text16(path).view(), sourceNode(source));
}

namespace {

bool removeItemAt(JsonNode* n, int32_t index) {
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

bool mergeJsonAt(JsonNode* start, Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options,
                 JsonOpt<bool> addMissing) {
  JsonNode* n = resolveForWrite(start, path);
  if (n == nullptr) return false;
  JsonNode* v = newObject(n);
  if (v == nullptr) return false;
  int32_t pos = 0;
  if (parseInto(v, json, static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)), &pos) !=
      ParseOk) {
    freeNode(v);
    return false;
  }
  return merge(n, v, addMissing.value_or(false));
}

void sortByRoutineAt(JsonNode* n, JsonCompareRoutine routine, JsonOpt<int32_t> flag) {
  if (n == nullptr || routine == nullptr) return;
  CallerCompare ctx{routine};
  sortWith(n, callCallerRoutine, flag.value_or(0), &ctx);
}

}  // namespace

bool JsonNodeRef::RemoveMember(const char* path, const char* name) {
  JsonLockGuard g(this);
  Text16 nm(name);
  return removeNamed(nodeForWrite(Text16(path).view()), nm);
}
bool JsonNodeRef::RemoveMemberUtf16(Utf16ByteView path, Utf16ByteView name) {
  JsonLockGuard g(this);
  return removeNamed(nodeForWrite(path), Text16(name));
}
bool JsonNodeRef::RemoveItem(const char* path, int32_t index) {
  JsonLockGuard g(this);
  return removeItemAt(nodeForWrite(Text16(path).view()), index);
}
bool JsonNodeRef::RemoveItemUtf16(Utf16ByteView path, int32_t index) {
  JsonLockGuard g(this);
  return removeItemAt(nodeForWrite(path), index);
}
void JsonNodeRef::Clear(const char* path) {
  JsonLockGuard g(this);
  clearContent(nodeForWrite(Text16(path).view()));
}
void JsonNodeRef::ClearUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  clearContent(nodeForWrite(path));
}
bool JsonNodeRef::SetObject(const char* path, JsonOpt<int32_t> buckets) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(),
                 [&](JsonNode* n) { makeObject(n, buckets.value_or(kDefaultBuckets)); });
}
bool JsonNodeRef::SetObjectUtf16(Utf16ByteView path, JsonOpt<int32_t> buckets) {
  JsonLockGuard g(this);
  return writeAt(node, path,
                 [&](JsonNode* n) { makeObject(n, buckets.value_or(kDefaultBuckets)); });
}
bool JsonNodeRef::SetArray(const char* path, JsonOpt<int32_t> capacity) {
  JsonLockGuard g(this);
  return writeAt(node, Text16(path).view(),
                 [&](JsonNode* n) { makeArray(n, capacity.value_or(kDefaultListCapacity)); });
}
bool JsonNodeRef::SetArrayUtf16(Utf16ByteView path, JsonOpt<int32_t> capacity) {
  JsonLockGuard g(this);
  return writeAt(node, path,
                 [&](JsonNode* n) { makeArray(n, capacity.value_or(kDefaultListCapacity)); });
}
bool JsonNodeRef::MergeJson(const char* path, const char* json, JsonOpt<int32_t> options,
                            JsonOpt<bool> addMissing) {
  JsonLockGuard g(this);
  return mergeJsonAt(node, Text16(path).view(), Text16(json).view(), options, addMissing);
}
bool JsonNodeRef::MergeJsonUtf16(Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options,
                                 JsonOpt<bool> addMissing) {
  JsonLockGuard g(this);
  return mergeJsonAt(node, path, json, options, addMissing);
}
bool JsonNodeRef::SortByName(const char* path, JsonOpt<bool> descending, JsonOpt<bool> ignoreCase) {
  JsonLockGuard g(this);
  return sortByKey(nodeForRead(Text16(path).view()), descending.value_or(false),
                   ignoreCase.value_or(false));
}
bool JsonNodeRef::SortByNameUtf16(Utf16ByteView path, JsonOpt<bool> descending,
                                  JsonOpt<bool> ignoreCase) {
  JsonLockGuard g(this);
  return sortByKey(nodeForRead(path), descending.value_or(false), ignoreCase.value_or(false));
}
void JsonNodeRef::SortByRoutine(const char* path, JsonCompareRoutine routine, JsonOpt<int32_t> flag,
                                JsonOpt<int32_t>) {
  JsonLockGuard g(this);
  sortByRoutineAt(nodeForRead(Text16(path).view()), routine, flag);
}
void JsonNodeRef::SortByRoutineUtf16(Utf16ByteView path, JsonCompareRoutine routine,
                                     JsonOpt<int32_t> flag, JsonOpt<int32_t>) {
  JsonLockGuard g(this);
  sortByRoutineAt(nodeForRead(path), routine, flag);
}

// ---- navigation and enumeration
// ------------------------------------------------------------------

namespace {

const char16_t* nameOf(const JsonNode* n) {
  return n ? n->key : nullptr;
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

JsonNode* parentIn(const JsonNode* n) {
  return n ? n->parent : nullptr;
}

}  // namespace

int32_t JsonNodeRef::GetKind(const char* path) {
  JsonLockGuard g(this);
  return kindOf(nodeForRead(Text16(path).view()));
}
int32_t JsonNodeRef::GetKindUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return kindOf(nodeForRead(path));
}
int32_t JsonNodeRef::GetCount(const char* path) {
  JsonLockGuard g(this);
  return childCount(nodeForRead(Text16(path).view()));
}
int32_t JsonNodeRef::GetCountUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return childCount(nodeForRead(path));
}
bool JsonNodeRef::Exists(const char* path) {
  JsonLockGuard g(this);
  return pathExists(node, Text16(path).view());
}
bool JsonNodeRef::ExistsUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return pathExists(node, path);
}
char* JsonNodeRef::GetName(const char* path) {
  JsonLockGuard g(this);
  return gbkResult(nameOf(nodeForRead(Text16(path).view())));
}
Utf16ByteString JsonNodeRef::GetNameUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return utf16Result(nameOf(nodeForRead(path)));
}
int32_t JsonNodeRef::GetMemberNames(const char* path, JsonTextArray* names) {
  JsonLockGuard g(this);
  const JsonNode* n = nodeForRead(Text16(path).view());
  if (kindOf(n) != kJsonObject || n->map() == nullptr) return 0;
  const PtrList* order = n->map()->order;
  const int32_t count = order ? order->count : 0;
  if (names != nullptr) {
    names->reset(count);
    for (int32_t i = 0; i < count; ++i) names->put(i, gbkResult(nameOf(nodeAt(order, i))));
  }
  return count;
}
int32_t JsonNodeRef::GetMemberNamesUtf16(Utf16ByteView path, JsonUtf16Array* names) {
  JsonLockGuard g(this);
  const JsonNode* n = nodeForRead(path);
  if (kindOf(n) != kJsonObject || n->map() == nullptr) return 0;
  const PtrList* order = n->map()->order;
  const int32_t count = order ? order->count : 0;
  if (names != nullptr) {
    names->reset(count);
    for (int32_t i = 0; i < count; ++i) names->put(i, utf16Result(nameOf(nodeAt(order, i))));
  }
  return count;
}
int32_t JsonNodeRef::GetChildren(const char* path, JsonRefArray* children) {
  JsonLockGuard g(this);
  return fillRefs(nodeForRead(Text16(path).view()), children);
}
int32_t JsonNodeRef::GetChildrenUtf16(Utf16ByteView path, JsonRefArray* children) {
  JsonLockGuard g(this);
  return fillRefs(nodeForRead(path), children);
}

JsonNodeRef JsonNodeRef::refTo(const JsonNode* n) {
  JsonNodeRef result;
  if (n != nullptr) result.SetNodeHandle(toHandle(n));
  return result;
}

JsonNodeRef JsonNodeRef::GetParent(const char* path) {
  JsonLockGuard g(this);
  return refTo(parentIn(nodeForRead(Text16(path).view())));
}
JsonNodeRef JsonNodeRef::GetParentUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return refTo(parentIn(nodeForRead(path)));
}
JsonNodeRef JsonNodeRef::GetMember(const char* path, const char* name) {
  JsonLockGuard g(this);
  Text16 nm(name);
  const JsonNode* n = nodeForRead(Text16(path).view());
  return refTo(kindOf(n) == kJsonObject ? findMemberUnits(n->map(), nm.units(), nm.length())
                                        : nullptr);
}
JsonNodeRef JsonNodeRef::GetMemberUtf16(Utf16ByteView path, Utf16ByteView name) {
  JsonLockGuard g(this);
  Text16 nm(name);
  const JsonNode* n = nodeForRead(path);
  return refTo(kindOf(n) == kJsonObject ? findMemberUnits(n->map(), nm.units(), nm.length())
                                        : nullptr);
}
JsonNodeRef JsonNodeRef::GetItem(const char* path, int32_t index) {
  JsonLockGuard g(this);
  return refTo(childAt(nodeForRead(Text16(path).view()), index));
}
JsonNodeRef JsonNodeRef::GetItemUtf16(Utf16ByteView path, int32_t index) {
  JsonLockGuard g(this);
  return refTo(childAt(nodeForRead(path), index));
}
JsonNodeRef JsonNodeRef::GetNode(const char* path) {
  JsonLockGuard g(this);
  return refTo(nodeForWrite(Text16(path).view()));
}
JsonNodeRef JsonNodeRef::GetNodeUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return refTo(nodeForWrite(path));
}
JsonNodeRef JsonNodeRef::Clone(const char* path) {
  JsonLockGuard g(this);
  return refTo(deepCopy(nodeForWrite(Text16(path).view())));
}
JsonNodeRef JsonNodeRef::CloneUtf16(Utf16ByteView path) {
  JsonLockGuard g(this);
  return refTo(deepCopy(nodeForWrite(path)));
}

// ---- the caller's array of references ----------------------------------------------------

void JsonRefArray::clear() {
  for (int32_t i = 0; i < count_; ++i) items_[i].~JsonNodeRef();
  heapFree(items_);
  items_ = nullptr;
  count_ = 0;
}

void JsonRefArray::reset(int32_t n) {
  clear();
  if (n <= 0) return;
  items_ = static_cast<JsonNodeRef*>(heapAllocZero(sizeof(JsonNodeRef) * static_cast<size_t>(n)));
  for (int32_t i = 0; i < n; ++i) new (&items_[i]) JsonNodeRef();
  count_ = n;
}

// JsonNodeRef: the object record, its lock and handle, and new unattached values. The methods on
// values live in node_ref_values.cpp, node_ref_edit.cpp and node_ref_nav.cpp.
#include "json/node_ref.h"

#include <cstddef>
#include <cstring>

#include "base/text.h"
#include "json/document_lock.h"
#include "json/document_table.h"
#include "json/engine/node.h"
#include "json/engine/path.h"
#include "json/engine/serializer.h"
#include "json/engine/text.h"
#include "json/node_ref_internal.h"

namespace ks {

// Nothing here runs. The checks sit in a member function because the fields are protected and
// JsonNodeRef names this struct as a friend. The sum 4 + 4 + 24 + 4 = 36 holds only with 4-byte
// pointers, so a 64-bit build stops here.
void JsonObjectLayout::check() {
  static_assert(sizeof(JsonNodeRef) == kSize, "object record is 36 bytes");
  static_assert(
      offsetof(JsonNodeRef, methods_) == kMethods && offsetof(JsonNodeRef, node_) == kNode &&
          offsetof(JsonNodeRef, lock_) == kLock && offsetof(JsonNodeRef, lockSetUp_) == kLockSetUp,
      "object record layout");
}

namespace {

constexpr uint32_t kSpinCount = 4000;

int32_t newValueAt(JsonNode* owner, int32_t kind) {
  return toHandle(newOfKind(owner, kind));
}

}  // namespace

JsonNodeRef::JsonNodeRef() : JsonNodeRef(kJsonNodeRefMethods) {}

JsonNodeRef::JsonNodeRef(const void* const* table)
    : methods_(table), node_(nullptr), lock_{}, lockSetUp_(0) {}

// Only the node pointer is shared. A critical section must not be copied, so the new object starts
// with a zeroed one and initialises its own if the source's was set up.
JsonNodeRef::JsonNodeRef(const void* const* table, const JsonNodeRef& o)
    : methods_(table), node_(o.node_), lock_{}, lockSetUp_(0) {
  if (o.lockSetUp_ == 1) SetUpLock();
}

JsonNodeRef::JsonNodeRef(const JsonNodeRef& o) : JsonNodeRef(kJsonNodeRefMethods, o) {}

JsonNodeRef& JsonNodeRef::operator=(const JsonNodeRef& o) {
  // Without this test, self-assignment would delete the lock and clear the flag that is read again
  // below, leaving the object without a lock.
  if (this == &o) return *this;
  // A live critical section has to be deleted before its bytes are zeroed. methods_ is not
  // assigned, so the target keeps its own method table.
  if (lockSetUp_ == 1) DeleteLock();
  std::memset(&lock_, 0, sizeof lock_);
  node_ = o.node_;
  if (o.lockSetUp_ == 1) SetUpLock();
  return *this;
}

JsonNodeRef::~JsonNodeRef() {
  if (lockSetUp_ == 1) DeleteLock();
  std::memset(&lock_, 0, sizeof lock_);
}

void JsonNodeRef::SetUpLock() {
  if (lockSetUp_ != 0) return;
  plat::InitializeCriticalSectionAndSpinCount(&lock_, kSpinCount);
  lockSetUp_ = 1;
}

// Does not test lockSetUp_ itself; the callers in this file do so first. Clearing the flag lets
// SetUpLock initialise the lock again.
void JsonNodeRef::DeleteLock() {
  plat::DeleteCriticalSection(&lock_);
  lockSetUp_ = 0;
}

plat::CriticalSection* JsonNodeRef::GetLock() {
  return &lock_;
}
int32_t JsonNodeRef::IsLockSetUp() const {
  return lockSetUp_ == 1 ? 1 : 0;
}
bool JsonNodeRef::HasValue() const {
  return node_ != nullptr;
}
int32_t JsonNodeRef::GetNodeHandle() const {
  return toHandle(node_);
}

// The guard keeps node_ from changing while another thread is inside a locking method of this same
// object.
void JsonNodeRef::SetNodeHandle(int32_t handle) {
  JsonLockGuard g(this);
  node_ = fromHandle(handle);
}

int32_t JsonNodeRef::NewValue(int32_t kind) {
  return locked<newValueAt>(kind);
}

// ---- what the method files share ----------------------------------------------------------

Text16::Text16(const char* gbk) : owned_(gbkToUtf16(gbk)), view_(owned_.view()) {}
int32_t Text16::length() const {
  return textUnits(view_);
}

char* PlainForm::text(const char16_t* units) {
  return utf16ToGbk(units);
}
char* PlainForm::json(const JsonNode* n, bool pretty, bool escape, int32_t initialChars) {
  return toJsonText(n, pretty, escape, initialChars);
}
// The length is counted up to the first zero unit, so units must be terminated.
Utf16ByteString Utf16Form::text(const char16_t* units) {
  return Utf16ByteString::ofUnits(units, plat::lstrlenW(units));
}
Utf16ByteString Utf16Form::json(const JsonNode* n, bool pretty, bool escape, int32_t initialChars) {
  return toJsonUtf16(n, pretty, escape, initialChars);
}

JsonNode* readAt(JsonNode* start, const Text16& path) {
  return resolveForRead(start, path.view());
}
// Removing and clearing also resolve their path here, so they can create or retype nodes on the
// way; sorting uses readAt.
JsonNode* writeAt(JsonNode* start, const Text16& path) {
  return resolveForWrite(start, path.view());
}

// The owner supplies the heap and does not become the parent. The caller must attach the node or
// free it, as addNew does when attaching fails. Kind 7, for example, reaches the default and gives
// null.
JsonNode* newOfKind(const JsonNode* owner, int32_t kind) {
  if (owner == nullptr) return nullptr;
  switch (kind) {
    case kJsonNull:
      return newNull(owner);
    case kJsonDouble:
      return newDouble(owner, 0.0);
    case kJsonInt64:
      return newInt64(owner, 0);
    case kJsonBool:
      return newBool(owner, false);
    case kJsonString:
      return newString(owner, nullptr, 0);
    case kJsonArray:
      return newArray(owner);
    case kJsonObject:
      return newObject(owner);
    default:
      return nullptr;
  }
}

// A null node leaves the result without a value and its lock not set up; otherwise SetNodeHandle
// takes the new object's lock, which sets it up.
JsonNodeRef refTo(const JsonNode* n) {
  JsonNodeRef result;
  if (n != nullptr) result.SetNodeHandle(toHandle(n));
  return result;
}

}  // namespace ks

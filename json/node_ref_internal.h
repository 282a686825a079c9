// Private to the document classes: what the method files of JsonNodeRef share. Argument
// texts in UTF-16, the two text forms of results, node handles, paths followed from a node,
// and the one way a method runs its helper under the object's lock.
#pragma once

#include <cstdint>

#include "json/document_lock.h"
#include "json/node_ref.h"

namespace ks {

struct JsonNode;

static_assert(sizeof(void*) == 4, "node handles are 32-bit addresses");

inline JsonNode* fromHandle(int32_t h) {
  return reinterpret_cast<JsonNode*>(static_cast<uintptr_t>(static_cast<uint32_t>(h)));
}
inline int32_t toHandle(const JsonNode* n) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(n));
}

// A text argument in UTF-16: converted from code page 936, or a caller's byte string as it is.
// Either form converts implicitly, so one helper serves both methods of a pair.
class Text16 {
 public:
  Text16(const char* gbk);
  Text16(Utf16ByteView v) : view_(v) {}
  Text16(const Text16&) = delete;
  Text16& operator=(const Text16&) = delete;
  Utf16ByteView view() const { return view_; }
  const char16_t* units() const { return reinterpret_cast<const char16_t*>(view_.bytes); }
  int32_t length() const;

 private:
  Utf16ByteString owned_;
  Utf16ByteView view_;
};

// The result forms of a method pair: code page 936 plug-in texts, or UTF-16 byte strings with
// their NUL unit. Each result is the caller's own copy.
struct PlainForm {
  static char* text(const char16_t* units);
  static char* json(const JsonNode* n, bool pretty, bool escape, int32_t initialChars);
};
struct Utf16Form {
  static Utf16ByteString text(const char16_t* units);
  static Utf16ByteString json(const JsonNode* n, bool pretty, bool escape, int32_t initialChars);
};

// The node at path from start: followed for reading (nothing is made) or for writing
// (missing steps are made, nodes on the way retyped). Null when there is none.
JsonNode* readAt(JsonNode* start, const Text16& path);
JsonNode* writeAt(JsonNode* start, const Text16& path);

inline const JsonNode* sourceNode(const JsonNodeRef* source) {
  return source ? fromHandle(source->GetNodeHandle()) : nullptr;
}

// A new reference to n (none when n is null); its own lock is set up and entered once while
// the caller's lock is held.
JsonNodeRef refTo(const JsonNode* n);

// A new unattached node of kind 0-6 from owner's heap; null for another kind, a null owner or
// when memory runs out (NewValue).
JsonNode* newOfKind(const JsonNode* owner, int32_t kind);

// Every method of a pair is one call of the same helper: Helper(node, arguments...), with the
// object's lock held for the whole call. The helper takes text arguments as const Text16&, so
// a code page 936 text is converted inside the lock as well; its result (a plug-in text, a
// byte string, a reference) is made there too.
template <auto Helper, class... A>
auto JsonNodeRef::locked(const A&... a) {
  JsonLockGuard g(this);
  return Helper(node_, a...);
}

}  // namespace ks

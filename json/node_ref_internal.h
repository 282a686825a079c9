// Private to the document classes: what the method files of JsonNodeRef share. Argument
// texts in UTF-16, the two text forms of results, node handles, paths followed from a node,
// and the scalar stores that the setters and SetCopy use. No locks are taken here: the
// methods hold their object's lock around every call.
#pragma once

#include <cstdint>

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

// Replace a node's content by a scalar, keeping its place, name and parent (the setters and
// SetCopy). A String's empty text is stored as a single NUL unit. False, and the node as it
// was, when the value's text cannot be made.
bool storeNull(JsonNode* n);
bool storeBool(JsonNode* n, bool b);
bool storeInt64(JsonNode* n, int64_t v);
bool storeDouble(JsonNode* n, double v);
bool storeText(JsonNode* n, const char16_t* units, int32_t len);

}  // namespace ks

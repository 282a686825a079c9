// The numbers a JSON value and a JSON parse answer with, by name: the kind of a node
// (JsonNodeRef::GetKind, the kind argument of AddMember, AppendNew and NewValue) and the status
// of a parse (JsonDocument::LoadText, ParseText and their Utf16 forms). The values are fixed:
// the host's plug-ins store and compare them as plain integers. Written once here, below both
// the JSON engine and the document classes, which use these names.
#pragma once

#include <cstdint>

namespace ks {

// The kind of a JSON value. A path that leads nowhere (or a reference without a value) has no
// kind: GetKind answers kJsonNoKind, which no node ever stores.
enum JsonKind : int32_t {
  kJsonNoKind = -1,
  kJsonNull = 0,
  kJsonDouble = 1,
  kJsonInt64 = 2,
  kJsonBool = 3,
  kJsonString = 4,  // the engine stores a NUL-terminated UTF-16 text; null is the empty string
  kJsonArray = 5,
  kJsonObject = 6,
};

// The status of a parse.
enum ParseStatus : int32_t {
  kParseOk = 0,
  kParseNoText = -2,        // no target, or a text with no bytes
  kParseNoMemory = -3,      // the stack, a node or a member could not be allocated or attached
  kParseBadStructure = -4,  // missing/malformed member name, container where none may open
  kParseUnclosed = -5,      // the text ended inside an object or array
  kParseBadValue = -6,      // not a string/number/true/false/null, or a name without value
  kParseOpenQuote = -7,     // a quote was still open at the end of the text
};

}  // namespace ks

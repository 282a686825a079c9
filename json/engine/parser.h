// The lenient JSON parser: one left-to-right scan over UTF-16 units into a target node, with
// an explicit heap stack of open containers (nesting costs heap, not call stack). Accepts
// single quotes, unquoted member names, trailing and doubled commas in arrays and a missing
// comma after a nested container. Takes no lock; allocates from the target's heap. The scanner
// (scanner.cpp) reads the text, the tree builder (parser.cpp) makes the nodes.
#pragma once

#include <cstdint>

#include "base/utf16_bytes.h"
#include "json/engine/node.h"

namespace ks {

// Options (bit set). Document methods pass kParseDecodeUnicode when their caller gives none.
constexpr uint32_t kParseDecodeUnicode = 1;  // decode \u escapes in names and strings
constexpr uint32_t kParseIgnoreOutside = 2;  // ignore text outside the outermost container

// The status codes of parseInto are the ParseStatus names (base/json_types.h).

// Parses text (ending at its first NUL unit or at its byte count) into target, which keeps its
// place and key. The target's content is cleared first and again on any failure, so a failed
// parse leaves it empty with the kind it had then. *errorPos (may be null) gets 0 on success
// and for kParseNoText, otherwise the code-unit position of the fault (L + 1 for kParseUnclosed).
// kParseNoText and a failure to make the stack leave the target untouched.
ParseStatus parseInto(JsonNode* target, Utf16ByteView text, uint32_t options, int32_t* errorPos);

}  // namespace ks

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

// Status codes of parseInto.
enum ParseStatus : int32_t {
  ParseOk = 0,
  ParseNoText = -2,        // no target, or a text with no bytes
  ParseNoMemory = -3,      // the stack, a node or a member could not be allocated or attached
  ParseBadStructure = -4,  // missing/malformed member name, container where none may open
  ParseUnclosed = -5,      // the text ended inside an object or array
  ParseBadValue = -6,      // not a string/number/true/false/null, or a name without value
  ParseOpenQuote = -7,     // a quote was still open at the end of the text
};

// Parses text (ending at its first NUL unit or at its byte count) into target, which keeps its
// place and key. The target's content is cleared first and again on any failure, so a failed
// parse leaves it empty with the kind it had then. *errorPos (may be null) gets 0 on success
// and for ParseNoText, otherwise the code-unit position of the fault (L + 1 for ParseUnclosed).
// ParseNoText and a failure to make the stack leave the target untouched.
ParseStatus parseInto(JsonNode* target, Utf16ByteView text, uint32_t options, int32_t* errorPos);

// Rewrites a NUL-terminated text in place: \\ \/ \" drop the backslash; \b \t \r \f become
// one unit; \n becomes LF after a CR or at the start, else CR LF; with decodeUnicode \uXXXX
// becomes one unit (\u0000 is removed); other escapes stay. Freed units at the end are zeroed.
// Returns the new length.
int32_t unescapeText(char16_t* text, bool decodeUnicode);

// 0 null, 1 Double, 2 Int64, 3 Bool, -1 none of these (NUL-terminated token).
int32_t classifyToken(const char16_t* token);
// Whether the token reads as a number; *floating (may be null) tells a Double from an Int64.
bool looksNumeric(const char16_t* token, bool* floating);

}  // namespace ks

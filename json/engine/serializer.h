// The serializer: a node and everything under it as JSON text, compact or pretty (CR LF and
// tab indentation inside objects), into a growable UTF-16 TextBuffer, or straight into a code
// page 936 text (the same bytes as converting the UTF-16 text, without making it). Numbers are
// written with their numText, never formatted. The tree is only read; no lock is taken. Any
// nesting depth is written without recursion. A text that cannot be written whole is not given.
#pragma once

#include <cstdint>

#include "base/utf16_bytes.h"
#include "json/engine/node.h"

namespace ks {

// Byte map: [0] heap | [4] chars | [8] capacityBytes | [12] length. Everything past length is
// zero, so chars is always NUL-terminated.
struct TextBuffer {
  plat::Handle heap;
  char16_t* chars;
  int32_t capacityBytes;
  int32_t length;  // in code units
};
static_assert(sizeof(TextBuffer) == 16, "TextBuffer layout");

// A buffer with 2n + 2 zeroed bytes (n <= 0 means 1024) on heap; null when the record cannot
// be made (storage that cannot be made leaves chars null). Free with bufFree.
TextBuffer* bufCreate(plat::Handle heap, int32_t n);
void bufFree(TextBuffer* buf);
// Appends; a failed growth appends nothing and gives false (as does growth past the limit of
// setTextBufferLimit). Growth makes the storage
// 2 * capacityBytes + 2k + 2 bytes.
bool bufAppendText(TextBuffer* buf, const char16_t* text);  // up to the text's NUL
bool bufAppendUnits(TextBuffer* buf, const char16_t* units, int32_t k);
bool bufAppendChar(TextBuffer* buf, char16_t unit);
// Room for k more units; returns where they go (length is not changed), or null.
char16_t* bufReserve(TextBuffer* buf, int32_t k);

// Writes n units of a string value with \b \t \n \f \r \" \\ escaped, at out (room for 2n);
// returns the units written.
int32_t escapeValueText(const char16_t* text, int32_t n, char16_t* out);
// Same for a member name: also escapes '/' (\/); returns the units written (room for 2n).
int32_t escapeNameText(const char16_t* text, int32_t n, char16_t* out);

// Appends node at indentation depth (0 for a whole text); nothing for a null node. Writing stops
// at the first piece that cannot be appended (the buffer cannot grow): false, and the buffer
// holds the text up to there.
bool writeValue(const JsonNode* node, TextBuffer* buf, bool pretty, bool escape, int32_t depth);

// The text with one NUL unit (2n + 2 bytes); no node, no buffer, or a text that cannot be written
// whole, gives 2 zero bytes. initialChars <= 0 means 1024. Result on the process heap, the
// caller's.
Utf16ByteString toJsonUtf16(const JsonNode* node, bool pretty, bool escape, int32_t initialChars);
// The text as code page 936: the same bytes as converting the UTF-16 text with utf16ToGbk, written
// in one pass without the UTF-16 text. No node, or a text that cannot be written whole, gives the
// empty text. Free with textFree. Null only when memory runs out.
char* toJsonText(const JsonNode* node, bool pretty, bool escape, int32_t initialChars);

// Largest storage, in bytes, the serializer lets its buffers grow to (at first 0x7FFFFFF0). Tests
// lower it to reach the path where a text cannot be written whole; returns the previous limit.
// Not thread-safe: set it while no text is being written.
int64_t setTextBufferLimit(int64_t bytes);

}  // namespace ks

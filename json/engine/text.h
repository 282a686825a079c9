// UTF-16 text primitives of the JSON engine, the member-name hash, the code page 936
// conversions and the one number-to-text conversion for doubles. Engine texts are
// NUL-terminated UTF-16 blocks on a tree's heap; results handed to callers (Utf16ByteString,
// code page 936 texts) live on the process heap and belong to the caller. Thread-safe.
#pragma once

#include <cstdint>

#include "base/utf16_bytes.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace ks {

// Units of a UTF-16 byte string before its first NUL unit (or size / 2 when it has none).
int32_t textUnits(Utf16ByteView bytes);

// A new heap text of n units plus a NUL (2n + 2 bytes). Null when n <= 0, units or heap is
// null, or allocation fails. Free with plat::HeapFree(heap, 0, p).
char16_t* heapCopyUnits(const char16_t* units, int32_t n, plat::Handle heap);
// A heap copy of bytes up to its first NUL unit, plus a NUL; null as heapCopyUnits.
char16_t* heapCopyText(Utf16ByteView bytes, plat::Handle heap);

// Member-name hash: h = h * 31 + b over the 2n bytes of the units, last byte first (wrapping
// unsigned arithmetic), returned as a signed value. "ab" gives 94275, "a" 97.
int32_t keyHash31(const char16_t* units, int32_t n);
// Bucket of a hash in a table of bucketCount chains.
inline int32_t bucketOf(int32_t hash, int32_t bucketCount) {
  return static_cast<int32_t>((static_cast<uint32_t>(hash) & 0x7FFFFFFFu) %
                              static_cast<uint32_t>(bucketCount));
}

// Code page 936 text → UTF-16 byte string ending with one NUL unit (null text counts as
// empty). A failed conversion gives the empty byte string (2 zero bytes). The result is on the
// process heap: running out of memory there is fatal.
Utf16ByteString gbkToUtf16(const char* text);
// The same conversion into a NUL-terminated text on heap; null when it fails. The empty text
// gives a block holding one NUL.
char16_t* gbkToHeapUtf16(const char* text, plat::Handle heap);
// NUL-terminated units → new code page 936 text on the process heap (free with textFree or
// plat::HeapFree(plat::GetProcessHeap(), 0, p)). Null units give the empty text; unmappable
// characters become '?'. Never null: running out of memory is fatal (error report).
char* utf16ToGbk(const char16_t* units);
// n units (NULs included) → code page 936 text as utf16ToGbk; the text ends at its first NUL.
char* utf16UnitsToGbk(const char16_t* units, int32_t n);
// Converts exactly size / 2 units (a terminating NUL unit, when present, is converted too).
// A failed conversion gives the empty text.
char* utf16BytesToGbk(Utf16ByteView bytes);

// ---- code page 936 one unit at a time -----------------------------------------------------
// The engine's own code page 936 conversions (gbkToUtf16, utf16ToGbk and the serializer's code
// page 936 output) step through the text once with two tables. The tables are made at first use
// from the platform's own conversion (MultiByteToWideChar / WideCharToMultiByte, code page 936),
// one character per entry, so every character converts exactly as the platform converts it.
// What the tables cannot answer alone (surrogates, an incomplete or invalid double-byte
// character) goes to the platform with its surroundings. Thread-safe; the tables are never freed.
namespace gbk {

// encode[] value of a unit the platform must convert itself (every surrogate among them).
constexpr uint16_t kAskPlatform = 0xFFFF;

struct Tables {
  // encode[unit]: below 0x100 the single byte, else lead << 8 | trail; kAskPlatform.
  uint16_t encode[65536];
  // decode[(lead - 0x81) * 256 + trail]: the unit of a valid double-byte character, 0 when the
  // platform must convert it itself.
  char16_t decode[126 * 256];
  // The units of the two single high bytes 0x80 and 0xFF, 0 when the platform must convert them.
  char16_t high80, highFF;
};
const Tables& tables();

// Writes the bytes of an encode[] entry that is not kAskPlatform at out (one byte below
// 0x100, else lead then trail); the end of what was written.
inline char* putEncoded(uint16_t c, char* out) {
  if (c < 0x100) {
    *out = static_cast<char>(c);
    return out + 1;
  }
  out[0] = static_cast<char>(c >> 8);
  out[1] = static_cast<char>(c);
  return out + 2;
}

// Code page 936 form of n units (NULs are converted like any unit) at out, which has room for
// 2n bytes; returns the end of what was written, or null when the platform's conversion fails.
char* narrow(const char16_t* units, int32_t n, char* out);
// The same for a stretch the tables do not answer: the platform converts it whole. Null when the
// conversion fails or needs more than 2n bytes.
char* narrowByPlatform(const char16_t* units, int32_t n, char* out);
// Code page 936 text of len bytes as UTF-16 at out (room for len units); the units written, or -1
// when the text holds a character only the platform can answer (then nothing is promised about
// out). A code page 936 byte never gives more than one unit.
int64_t widen(const char* text, size_t len, char16_t* out);

}  // namespace gbk

// ---- numbers as text ------------------------------------------------------------------------
// Room for any text of formatDouble or formatInt64 with its NUL.
constexpr int kNumberTextMax = 32;
// The one conversion of a double to text used everywhere in the plug-in: the shortest
// decimal text that reads back as the same double (std::to_chars shortest form, e.g. 0.1,
// 1e+21, -0). NaN and infinities give "nan", "inf", "-inf". ASCII, NUL-terminated; returns the
// length. out must have kNumberTextMax bytes.
int formatDouble(double v, char* out);
// Plain signed decimal; same contract.
int formatInt64(int64_t v, char* out);
// The same texts widened to UTF-16 (NUL-terminated; returns the length).
int formatDoubleUtf16(double v, char16_t* out);
int formatInt64Utf16(int64_t v, char16_t* out);

}  // namespace ks

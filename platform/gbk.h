// The GBK (code page 936) character rule that the plug-in, the Linux platform layer and the
// development host all step through texts by. A lead byte 81–FE followed by a trail byte
// 40–7E or 80–FE is one double-byte character; every other byte is one single-byte
// character, a lead byte before NUL or before a byte that cannot be a trail byte included.
// A trail byte may be 5C (\) or 7C (|): code that steps by characters never takes it for one.
// No dependencies, so the lowest layer can use it; base/gbk_text.h builds the text operations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::gbk {

constexpr bool isLeadByte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

constexpr bool isTrailByte(unsigned char c) {
  return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

// Whether the bytes a, b form one double-byte character.
constexpr bool isPair(unsigned char a, unsigned char b) {
  return isLeadByte(a) && isTrailByte(b);
}

// Bytes (1 or 2) of the character at s[i] of the n-byte text s; i < n.
constexpr size_t charLength(const char* s, size_t i, size_t n) {
  return i + 1 < n && isPair(static_cast<unsigned char>(s[i]), static_cast<unsigned char>(s[i + 1]))
             ? 2
             : 1;
}

// Bytes (1 or 2) of the character at p of a NUL-terminated text; *p is not NUL. The byte
// after p is read, never the one after that (NUL is no trail byte).
constexpr size_t charLength(const char* p) {
  return isPair(static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1])) ? 2 : 1;
}

}  // namespace ks::gbk

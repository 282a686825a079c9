#include "status/account_status.h"

#include <cstring>

#include "base/text.h"

namespace {

// Bytes of the GBK character at p: a lead byte 81-FE opens a double-byte character.
size_t charSize(const unsigned char* p) {
  return p[0] >= 0x81 && p[0] <= 0xFE && p[1] ? 2 : 1;
}

bool isSpaceChar(const unsigned char* p, size_t n) {
  return (n == 1 && p[0] == 0x20) || (n == 2 && p[0] == 0xA1 && p[1] == 0xA1);
}

}  // namespace

char* accountRunningTime(const char* info) {
  // A space byte never ends a double-byte character, so the byte search is exact.
  const char* space = info ? strchr(info, ' ') : nullptr;
  if (space == nullptr) return textCopy("");
  const auto* p = reinterpret_cast<const unsigned char*>(info);
  const auto* end = reinterpret_cast<const unsigned char*>(space);
  // Walk by characters so that trimming never splits a double-byte character.
  const unsigned char* first = nullptr;
  const unsigned char* last = nullptr;
  while (p < end) {
    size_t n = charSize(p);
    if (n > static_cast<size_t>(end - p)) n = static_cast<size_t>(end - p);
    if (!isSpaceChar(p, n)) {
      if (first == nullptr) first = p;
      last = p + n;
    }
    p += n;
  }
  if (first == nullptr) return textCopy("");
  return textCopyN(reinterpret_cast<const char*>(first), static_cast<size_t>(last - first));
}

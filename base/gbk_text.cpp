/*
 * Searches that advance by gbkCharLength, so the second byte of a double-byte character is never
 * tested as a start.
 */
#include "base/gbk_text.h"

#include <cstring>

namespace ks {

size_t gbkFind(std::string_view s, std::string_view needle, size_t from) {
  if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
  // Without this check the unsigned subtraction below would wrap to a huge last position.
  if (s.size() < needle.size()) return std::string_view::npos;
  const size_t last = s.size() - needle.size();  // the last position a match can start at
  for (size_t p = from; p <= last; p += gbkCharLength(s, p)) {
    if (s[p] == needle[0] && memcmp(s.data() + p, needle.data(), needle.size()) == 0) return p;
  }
  return std::string_view::npos;
}

// Scans forward, because a byte met from the end does not show whether it is a second byte.
size_t gbkFindLast(std::string_view s, char c) {
  size_t found = std::string_view::npos;
  for (size_t i = 0, n; i < s.size(); i += n) {
    n = gbkCharLength(s, i);
    if (n == 1 && s[i] == c) found = i;
  }
  return found;
}

}  // namespace ks

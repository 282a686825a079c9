#include "status/account_status.h"

#include <cstring>
#include <string_view>

#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "base/text.h"

namespace ks {

namespace {

// The ASCII space or the ideographic space A1 A1.
bool isSpaceChar(std::string_view ch) {
  return ch == " " || ch == KS_GBK("　");
}

}  // namespace

char* accountRunningTime(const char* info) {
  // A space byte never ends a double-byte character, so the byte search is exact.
  const char* space = info ? strchr(info, ' ') : nullptr;
  if (space == nullptr) return textCopy("");
  // Walk by characters so that trimming never splits a double-byte character.
  const std::string_view word(info, static_cast<size_t>(space - info));
  size_t first = std::string_view::npos;
  size_t last = 0;
  for (size_t i = 0, n; i < word.size(); i += n) {
    n = ks::gbkCharLength(word, i);
    if (!isSpaceChar(word.substr(i, n))) {
      if (first == std::string_view::npos) first = i;
      last = i + n;
    }
  }
  if (first == std::string_view::npos) return textCopy("");
  return textCopyN(info + first, last - first);
}

}  // namespace ks

// Text operations that step through GBK texts by characters, on the rule of platform/gbk.h:
// the length of the character at a position, search, the last occurrence of a byte, and
// walking a text character by character. They work on views and allocate nothing, so the
// error report can use them when memory has run out. Thread-safe: nothing is shared.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/gbk.h"

namespace ks {

// Bytes (1 or 2) of the character at s[i]; i < s.size().
inline size_t gbkCharLength(std::string_view s, size_t i) {
  return gbk::charLength(s.data(), i, s.size());
}

// Where the first occurrence of needle in s starts, looking only at the character starts
// reached by stepping from `from` (a position the caller knows to start a character); npos
// when there is none. An empty needle is found at `from` when from <= s.size().
size_t gbkFind(std::string_view s, std::string_view needle, size_t from = 0);

// Where the last character that is the single byte c stands; npos when there is none. The
// second byte of a double-byte character never counts, so the last backslash of a path is
// found even after a character such as 俓 (82 5C).
size_t gbkFindLast(std::string_view s, char c);

// The characters of a text in order, each a view of its one or two bytes:
//   for (std::string_view ch : GbkChars(text)) ...
class GbkChars {
 public:
  explicit GbkChars(std::string_view s) : s_(s) {}

  class iterator {
   public:
    iterator(std::string_view s, size_t i) : s_(s), i_(i) {}
    std::string_view operator*() const { return s_.substr(i_, gbkCharLength(s_, i_)); }
    iterator& operator++() {
      i_ += gbkCharLength(s_, i_);
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }
    // Offset of the character in the text.
    size_t position() const { return i_; }

   private:
    std::string_view s_;
    size_t i_;
  };

  iterator begin() const { return iterator(s_, 0); }
  iterator end() const { return iterator(s_, s_.size()); }

 private:
  std::string_view s_;
};

}  // namespace ks

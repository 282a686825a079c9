// What author/utf8.h's templates are made of: the pieces concat joins, and the host bytes the
// layer's own calls make. Not for authors to call; it may change.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "author/utf8.h"

namespace ks {

namespace utf8_detail {
template <class T>
void append(std::string& out, const T& piece) {
  if constexpr (std::convertible_to<const T&, Utf8View>) {
    out += Utf8View(piece).view();
  } else if constexpr (std::is_signed_v<T>) {
    out += std::to_string(static_cast<int64_t>(piece));
  } else {
    out += std::to_string(static_cast<uint64_t>(piece));
  }
}
// The bytes toHostText makes, without telling whether the rule applied: for the layer's own
// calls, which do not ask.
std::string hostBytes(Utf8View utf8);
}  // namespace utf8_detail

template <Utf8Piece... Pieces>
Utf8Text concat(const Pieces&... pieces) {
  Utf8Text out;
  (utf8_detail::append(out, pieces), ...);
  return out;
}

}  // namespace ks

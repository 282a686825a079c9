// The GBK bytes of a host function's name, made at compile time from the name in UTF-8:
// hostNameGbk<u8"取框架QQ">() is the NUL-terminated GBK text that the lookup searches the
// API table for. The names of host_functions.def are identifiers, and a compiler turns an
// identifier into a narrow text in its own execution character set, so the GBK form is
// written here instead, from the character table api/host_name_chars.inc. Constant data;
// no state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

namespace ks {

// A UTF-8 name as a template argument.
template <size_t N>
struct Utf8Name {
  char8_t bytes[N] = {};
  constexpr Utf8Name(const char8_t (&s)[N]) {
    for (size_t i = 0; i < N; i++) bytes[i] = s[i];
  }
};

namespace host_name_detail {

struct GbkChar {
  char32_t codePoint;
  uint16_t gbk;
};
inline constexpr GbkChar kChars[] = {
#include "api/host_name_chars.inc"
};

constexpr bool sortedByCodePoint() {
  for (size_t i = 1; i < std::size(kChars); i++) {
    if (kChars[i - 1].codePoint >= kChars[i].codePoint) return false;
  }
  return true;
}
static_assert(sortedByCodePoint(), "host_name_chars.inc in code point order");

// The GBK code of a character of the table, 0 when it is missing.
constexpr uint16_t gbkOf(char32_t c) {
  size_t lo = 0, hi = std::size(kChars);
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (kChars[mid].codePoint == c) return kChars[mid].gbk;
    if (kChars[mid].codePoint < c) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return 0;
}

// The GBK bytes of a UTF-8 name (ASCII stays as it is), NUL-terminated in N bytes; the
// second member is false when the name holds a character the table lacks or bad UTF-8.
template <size_t N>
constexpr std::pair<std::array<char, N>, bool> toGbk(const char8_t (&s)[N]) {
  std::array<char, N> out{};
  size_t o = 0;
  for (size_t i = 0; i + 1 < N && s[i] != 0;) {
    const auto b = static_cast<unsigned char>(s[i]);
    char32_t c = 0;
    size_t len = 0;
    if (b < 0x80) {
      c = b, len = 1;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F, len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F, len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07, len = 4;
    } else {
      return {out, false};
    }
    if (i + len >= N) return {out, false};
    for (size_t k = 1; k < len; k++) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    if (c < 0x80) {
      out[o++] = static_cast<char>(c);
      continue;
    }
    const uint16_t g = gbkOf(c);
    if (g == 0) return {out, false};
    out[o++] = static_cast<char>(g >> 8);
    out[o++] = static_cast<char>(g & 0xFF);
  }
  return {out, true};
}

template <Utf8Name S>
struct Gbk {
  static constexpr auto kResult = toGbk(S.bytes);
  static_assert(kResult.second,
                "a host function name with a character missing from "
                "api/host_name_chars.inc");
  static constexpr std::array<char, sizeof(S.bytes)> kText = kResult.first;
};

}  // namespace host_name_detail

// The name S as a GBK text with static storage.
template <Utf8Name S>
constexpr const char* hostNameGbk() {
  return host_name_detail::Gbk<S>::kText.data();
}

// True when the GBK form of S equals the narrow text t byte for byte.
template <Utf8Name S, size_t M>
constexpr bool hostNameGbkIs(const char (&t)[M]) {
  const auto& g = host_name_detail::Gbk<S>::kText;
  for (size_t i = 0; i < M; i++) {
    if (i >= g.size() || g[i] != t[i]) return false;
  }
  return true;
}

}  // namespace ks

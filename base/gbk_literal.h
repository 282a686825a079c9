// The plug-in's own GBK texts, written in UTF-8 in the source: KS_GBK("账号：") is a constant
// array of the text's code page 936 bytes and a NUL, made by the compiler. Both compilers
// of the project produce the same bytes (no execution character set is involved), and a
// character that code page 936 cannot hold, or a text that is not valid UTF-8, stops the
// build. The result is an xvalue of type const char[N] (an rvalue, where a string literal is
// an lvalue, so a parameter can tell the two apart: plugin/lifecycle.h, IdentityText): it
// decays to a text pointer, binds to a const reference, and sizeof gives the byte count plus
// one.
//   constexpr auto& kTitle = KS_GBK("插件运行出错：");
//   #define NAME_TEXT(name) KS_GBK(#name)   // a stringified identifier works too
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::gbk_literal {

struct CodePair {
  uint32_t codePoint;
  uint16_t code;
};
#include "base/gbk_literal_table.inc"

// A UTF-8 text as a template argument.
template <size_t N>
struct Utf8 {
  char8_t units[N];
  constexpr Utf8(const char8_t (&s)[N]) {  // NOLINT(google-explicit-constructor)
    for (size_t i = 0; i < N; ++i) units[i] = s[i];
  }
};

// The code of one code point, or 0 when code page 936 has none.
constexpr uint16_t codeOf(uint32_t cp) {
  if (cp < 0x80) return static_cast<uint16_t>(cp);
  if (cp >= kCjkFirst && cp <= kCjkLast) return kCjkCodes[cp - kCjkFirst];
  size_t lo = 0;
  size_t hi = sizeof kOtherCodes / sizeof kOtherCodes[0];
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (kOtherCodes[mid].codePoint < cp) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo < sizeof kOtherCodes / sizeof kOtherCodes[0] && kOtherCodes[lo].codePoint == cp)
    return kOtherCodes[lo].code;
  return 0;
}

// What can be wrong with a UTF-8 text here.
enum class Fault : uint8_t { kNone, kNotHeld, kCutOff, kInvalid, kNoCode };

// The fault in words (null for none): a string literal, so a build error shows it.
constexpr const char* faultText(Fault f) {
  switch (f) {
    case Fault::kNotHeld:
      return "not a UTF-8 character code page 936 can hold";
    case Fault::kCutOff:
      return "a UTF-8 character is cut off";
    case Fault::kInvalid:
      return "invalid UTF-8";
    case Fault::kNoCode:
      return "code page 936 has no code for this character";
    case Fault::kNone:
      break;
  }
  return nullptr;
}

// Walks count UTF-8 units (char or char8_t); with out != nullptr writes the GBK bytes there.
// Returns the byte count, or sets *fault (then the count is meaningless).
template <class Unit>
constexpr size_t encodeUnits(const Unit* units, size_t count, char* out, Fault* fault) {
  size_t n = 0;
  for (size_t i = 0; i < count;) {
    const uint32_t lead = static_cast<unsigned char>(units[i]);
    uint32_t cp = 0;
    size_t len = 0;
    if (lead < 0x80) {
      cp = lead;
      len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F;
      len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F;
      len = 3;
    } else {
      *fault = Fault::kNotHeld;
      return n;
    }
    if (i + len > count) {
      *fault = Fault::kCutOff;
      return n;
    }
    for (size_t k = 1; k < len; ++k) {
      const uint32_t unit = static_cast<unsigned char>(units[i + k]);
      if ((unit & 0xC0) != 0x80) {
        *fault = Fault::kInvalid;
        return n;
      }
      cp = (cp << 6) | (unit & 0x3F);
    }
    i += len;
    const uint16_t code = codeOf(cp);
    if (code == 0 && cp != 0) {
      *fault = Fault::kNoCode;
      return n;
    }
    if (code > 0xFF) {
      if (out) out[n] = static_cast<char>(code >> 8);
      ++n;
    }
    if (out) out[n] = static_cast<char>(code & 0xFF);
    ++n;
  }
  return n;
}

// The fault of a UTF-8 text in words, or null when code page 936 holds it all.
template <class Unit>
constexpr const char* faultOf(const Unit* units, size_t count) {
  Fault fault = Fault::kNone;
  encodeUnits(units, count, nullptr, &fault);
  return faultText(fault);
}

// As encodeUnits for a literal's units. Only ever evaluated by the compiler (kText is
// constexpr): a throw there is a build error naming the fault.
template <size_t N>
constexpr size_t encode(const Utf8<N>& s, char* out) {
  Fault fault = Fault::kNone;
  const size_t n = encodeUnits(s.units, N - 1, out, &fault);
  if (fault == Fault::kNoCode) throw "KS_GBK: code page 936 has no code for this character";
  if (fault == Fault::kCutOff) throw "KS_GBK: a UTF-8 character is cut off";
  if (fault == Fault::kInvalid) throw "KS_GBK: invalid UTF-8";
  if (fault == Fault::kNotHeld) throw "KS_GBK: not a UTF-8 character code page 936 can hold";
  return n;
}

template <size_t M>
struct Bytes {
  char bytes[M];
};

template <size_t M, size_t N>
constexpr Bytes<M> encoded(const Utf8<N>& s) {
  Bytes<M> b{};
  encode(s, b.bytes);
  return b;
}

template <Utf8 S>
inline constexpr Bytes<encode(S, nullptr) + 1> kText = encoded<encode(S, nullptr) + 1>(S);

// The text as an xvalue (what std::move does, without its header).
template <class T>
constexpr T&& asRvalue(T& object) {
  return static_cast<T&&>(object);
}

}  // namespace ks::gbk_literal

#define KS_GBK(text) (::ks::gbk_literal::asRvalue(::ks::gbk_literal::kText<u8"" text>).bytes)

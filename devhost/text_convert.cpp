#include "devhost/text_convert.h"

#include <cstdint>
#include <vector>

#include "base/code_page.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

std::string convert(unsigned from, unsigned to, std::string_view s) {
  return toCodePage(to, fromCodePage(from, s));
}

// The lead byte carries the top bits and each further byte six more: U+8D26 becomes E8 B4 A6.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of a \uXXXX at s[i], or -1.
int32_t unitAt(std::string_view s, size_t i) {
  if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
  int32_t v = 0;
  for (size_t k = 2; k < 6; k++) {
    int d = hexDigit(s[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
  return convert(plat::kCodePageGbk, plat::kCodePageUtf8, gbk);
}

std::string utf8ToGbk(std::string_view utf8) {
  return convert(plat::kCodePageUtf8, plat::kCodePageGbk, utf8);
}

std::string utf16ToUtf8(std::u16string_view utf16) {
  return toCodePage(plat::kCodePageUtf8, utf16);
}

bool nextCodePoint(std::string_view s, size_t* i, uint32_t* cp) {
  const auto c = static_cast<unsigned char>(s[*i]);
  const int extra = c < 0x80                ? 0
                    : c >= 0xC2 && c < 0xE0 ? 1
                    : c >= 0xE0 && c < 0xF0 ? 2
                    : c >= 0xF0 && c < 0xF5 ? 3
                                            : -1;
  uint32_t v = extra > 0 ? c & (0x3Fu >> extra) : c;
  bool whole = extra >= 0 && *i + static_cast<size_t>(extra) < s.size();
  for (int k = 1; whole && k <= extra; k++) {
    const auto d = static_cast<unsigned char>(s[*i + static_cast<size_t>(k)]);
    whole = (d & 0xC0) == 0x80;
    v = v << 6 | (d & 0x3Fu);
  }
  whole = whole && !(extra == 2 && (v < 0x800 || (v >= 0xD800 && v < 0xE000))) &&
          !(extra == 3 && (v < 0x10000 || v > 0x10FFFF));
  *cp = whole ? v : c;
  *i += whole ? 1 + static_cast<size_t>(extra) : 1;
  return whole;
}

bool isUtf8(std::string_view s) {
  uint32_t cp = 0;
  for (size_t i = 0; i < s.size();) {
    if (!nextCodePoint(s, &i, &cp)) return false;
  }
  return true;
}

// Runs once from left to right and never rereads its output, so \\n gives a backslash and an n,
// not a line feed.
std::string unescapeArgument(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '\\' || i + 1 >= s.size()) {
      out += s[i++];
      continue;
    }
    char e = s[i + 1];
    if (e == 'u') {
      int32_t unit = unitAt(s, i);
      if (unit < 0) {
        out += s[i++];
        continue;
      }
      i += 6;
      uint32_t c = static_cast<uint32_t>(unit);
      int32_t low = unitAt(s, i);
      if (unit >= 0xD800 && unit < 0xDC00 && low >= 0xDC00 && low < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + static_cast<uint32_t>(low - 0xDC00);
        i += 6;
      }
      appendUtf8(out, c);
      continue;
    }
    const char* replacement = e == 'r'    ? "\r"
                              : e == 'n'  ? "\n"
                              : e == 't'  ? "\t"
                              : e == '\\' ? "\\"
                                          : nullptr;
    if (replacement == nullptr) {
      // Unknown escapes keep their backslash, so \d reaches a regular expression intact.
      out += s[i++];
    } else {
      out += replacement;
      i += 2;
    }
  }
  return out;
}

}  // namespace devhost

}  // namespace ks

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
      out += s[i++];
    } else {
      out += replacement;
      i += 2;
    }
  }
  return out;
}

std::string escapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace devhost

}  // namespace ks

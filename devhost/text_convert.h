// Text conversions of the development host: the plug-in speaks GBK (code page 936), the
// host's console and files speak UTF-8. Both directions go through UTF-16 with the platform
// layer's converters. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks {

namespace devhost {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);
// UTF-16 (a Windows command line's) to UTF-8.
std::string utf16ToUtf8(std::u16string_view utf16);

// Reads the UTF-8 character at s[*i]: its code point, and *i moved past it. A byte that
// begins no well-formed character (a stray continuation byte, an overlong form, a surrogate,
// beyond U+10FFFF, cut off at the end) is read as itself, one byte, and the answer is false.
bool nextCodePoint(std::string_view s, size_t* i, uint32_t* cp);
// Whether s is well-formed UTF-8.
bool isUtf8(std::string_view s);

// A UTF-8 text as written on the command line: \uXXXX (a UTF-16 unit; pairs make one
// character), \r, \n, \t and \\ are replaced; any other backslash stays as it is.
std::string unescapeArgument(std::string_view text);

}  // namespace devhost

}  // namespace ks

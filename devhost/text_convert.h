// Text conversions of the development host: the plug-in speaks GBK (code page 936), the
// host's console and files speak UTF-8. Both directions go through UTF-16 with the platform
// layer's converters. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace ks {

namespace devhost {

std::string gbkToUtf8(std::string_view gbk);
std::string utf8ToGbk(std::string_view utf8);

// A UTF-8 text as written on the command line: \uXXXX (a UTF-16 unit; pairs make one
// character), \r, \n, \t and \\ are replaced; any other backslash stays as it is.
std::string unescapeArgument(std::string_view text);

// A text for one field of a record line: \ → \\, TAB → \t, LF → \n, CR → \r.
std::string escapeField(std::string_view text);

}  // namespace devhost

}  // namespace ks

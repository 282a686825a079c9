// Whole texts between a code page (936 for the host's GBK texts, 65001 for UTF-8) and UTF-16,
// through the platform's conversion: the one place that sizes and fills the two passes of
// MultiByteToWideChar and WideCharToMultiByte for a std::string. Invalid input and characters
// the code page lacks go as the platform converts them (U+FFFD; for 936 a best fit or '?').
// Thread-safe: nothing is shared.
#pragma once

#include <string>
#include <string_view>

namespace ks {

// The UTF-16 units of bytes in codePage; "" for no bytes. A text of 2 GiB or more ends the
// process through the error report.
std::u16string fromCodePage(unsigned codePage, std::string_view bytes);
// The bytes of units in codePage; "" for no units. The same limit.
std::string toCodePage(unsigned codePage, std::u16string_view units);

}  // namespace ks

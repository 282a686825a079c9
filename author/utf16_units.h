// UTF-8 to UTF-16 and back inside the author's layer, for the lower classes' UTF-16 forms
// (the JSON reader, author/json.cpp). Not a public header: an author converts with
// author/utf8.h. Bytes that are not valid UTF-8 become U+FFFD, and so does a lone surrogate
// going back; nothing else changes. Thread-safe: nothing is shared.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ks {

std::u16string utf16Of(std::string_view utf8);
std::string utf8Of(const char16_t* units, size_t n);

}  // namespace ks

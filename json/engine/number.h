// Reading numbers out of text, the one reader for the parser (a numeric token becomes a
// node's value) and the typed getters (a String read as a number). Pure functions;
// thread-safe.
#pragma once

#include <cstdint>

namespace ks {

// The value of the leading decimal number of the n bytes at s (s[n] is a NUL), under atof's rules:
// leading white space (space, 9-13) skipped, an optional sign, the longest prefix that forms a
// decimal number (digits with at most one point, then an exponent when digits follow its mark),
// correctly rounded; 0 when there is none (also after a lone sign). Hexadecimal numbers, inf
// and nan are not read, in either build. Out of range: HUGE_VAL, or the underflowed value.
double readDecimal(const char* s, int32_t n);
// The same for n UTF-16 units that are all ASCII (a numeric token of the parser).
double readDecimalUnits(const char16_t* t, int32_t n);

}  // namespace ks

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

// The two roads readDecimal takes. The quick one reads only a text that is wholly one plain
// number (an optional sign, digits with at most one point, an optional exponent with digits)
// of at most 19 significant digits whose value is a normal double or zero, and answers false
// for any other text or when it cannot tell the rounding; it then leaves *v alone. The
// general one reads every text. Where the quick one answers, both give the same bits.
bool readDecimalQuick(const char* s, int32_t n, double* v);
bool readDecimalQuick(const char16_t* t, int32_t n, double* v);
double readDecimalGeneral(const char* s, int32_t n);

// The double nearest to digits × 10^exp10 (ties to even), when digits is not zero and the
// result is a normal double; false when it is not, or when the rounding cannot be told from
// 128 bits of the power of ten (a value within 2^-64 of a half-way point). Exact in both
// builds: integer arithmetic, and double arithmetic only where every operand is exact.
bool decimalToDouble(uint64_t digits, int32_t exp10, double* v);

}  // namespace ks

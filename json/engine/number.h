// Reading numbers out of text, the one reader for the parser (a numeric token becomes a
// node's value) and the typed getters (a String read as a number). Pure functions;
// thread-safe.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ks {

// The value of the leading decimal number of the n bytes at s (s[n] is a NUL), under atof's rules:
// leading white space (space, 9-13) skipped, an optional sign, the longest prefix that forms a
// decimal number (digits with at most one point, then an exponent when digits follow its mark),
// correctly rounded; 0 when there is none (also after a lone sign). Hexadecimal numbers, inf
// and nan are not read, in either build. Out of range: HUGE_VAL, or the underflowed value.
double readDecimal(const char* s, int32_t n);
// The same for n UTF-16 units that are all ASCII (a numeric token of the parser), into *v. A text
// the quick road does not read and that holds 64 units or more is narrowed in a block from
// heap: false, and *v untouched, when that block cannot be had.
bool readDecimalUnits(const char16_t* t, int32_t n, plat::Handle heap, double* v);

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

// ---- the plain number ----------------------------------------------------------------------
// A plain number is, in this order: an optional sign, digits, a point and digits, an exponent
// mark (e or E) with an optional sign and digits; each part may be missing. The parser reads one
// at a token's start while it scans; readDecimalQuick reads a whole text as one.

// The parts of a plain number that were read, as bits of PlainNumber::parts.
constexpr uint8_t kPartPoint = 1, kPartExponent = 2, kPartExponentSign = 4, kPartDigit = 8;

struct PlainNumber {
  int32_t end = -1;       // the position after it
  uint64_t digits = 0;    // the digits before the exponent, as one integer when readable
  int32_t exp10 = 0;      // the value is ±digits × 10^exp10
  bool readable = false;  // 1 to 19 significant digits before the exponent (leading zeros are
                          // not), and an exponent mark has 1 to 4 digits
  bool negative = false;  // a leading minus
  bool shortInt = false;  // an optional minus and 1 to 18 digits only
  uint8_t parts = 0;      // kPart bits: a point, an exponent mark, its sign, any digit

  // The value of a readable number as a double (-0 for a negative zero); false, *v
  // untouched, when decimalToDouble cannot make it and the full conversion must.
  bool toDouble(double* v) const {
    double d = 0;
    if (digits != 0 && !decimalToDouble(digits, exp10, &d)) return false;
    *v = negative ? -d : d;
    return true;
  }
  // The value of a shortInt number.
  int64_t shortValue() const {
    return negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
  }
};

namespace number_detail {

constexpr uint32_t kPow10u[] = {1,      10,      100,      1000,      10000,
                                100000, 1000000, 10000000, 100000000, 1000000000};

inline bool isDigit(uint32_t u) {
  return u - '0' <= 9;
}

#ifdef __SSE2__
// The inverse of 5^k modulo 2^32 (5^k is odd): dividing an exact multiple of 5^k by it is
// multiplying by this.
constexpr uint32_t inverseOf5Pow(int k) {
  uint32_t x = 1;
  for (int i = 0; i < k; i++) x *= 5;
  uint32_t inv = x;  // right in the lowest 3 bits; each step doubles the right bits
  for (int i = 0; i < 5; i++) inv *= 2 - x * inv;
  return inv;
}
constexpr uint32_t kInverse5Pow[] = {inverseOf5Pow(0), inverseOf5Pow(1), inverseOf5Pow(2),
                                     inverseOf5Pow(3), inverseOf5Pow(4), inverseOf5Pow(5),
                                     inverseOf5Pow(6), inverseOf5Pow(7), inverseOf5Pow(8)};
static_assert(kInverse5Pow[3] * 125u == 1u, "inverse of 125");

// How many of the eight units at s are digits before the first other one (*count), and the
// value of those digits.
inline uint32_t leadingDigits8(const char16_t* s, int32_t* count) {
  const __m128i v =
      _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), _mm_set1_epi16(u'0'));
  const __m128i digit = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(9)), _mm_setzero_si128());
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(digit));
  const int32_t n = __builtin_ctz(~mask) / 2;  // mask has 16 bits, so ~mask has a 1 by bit 16
  *count = n;
  // The digits from n on become zeros: the eight give the value × 10^(8 - n).
  const __m128i keep = _mm_cmplt_epi16(_mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0),
                                       _mm_set1_epi16(static_cast<int16_t>(n)));
  __m128i r = _mm_madd_epi16(_mm_and_si128(v, keep), _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10));
  r = _mm_packs_epi32(r, r);  // four values of two digits
  r = _mm_madd_epi16(r, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));  // two of four digits
  const uint32_t all = static_cast<uint32_t>(_mm_cvtsi128_si32(r)) * 10000u +
                       static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
  const int32_t zeros = 8 - n;
  return (all >> zeros) * kInverse5Pow[zeros];
}
#endif

// Moves p over a run of digits and appends them to w (as decimal digits; w is meaningless
// once it has more than 19 significant ones); returns how many there were. UTF-16 units go
// eight at a time, then every unit nine at a time in 32 bits.
template <typename Unit>
[[gnu::always_inline]] inline int32_t digitRun(const Unit* s, int32_t& p, int32_t len,
                                               uint64_t& w) {
  const int32_t from = p;
#ifdef __SSE2__
  if constexpr (sizeof(Unit) == 2) {
    while (p + 8 <= len) {
      int32_t n;
      const uint32_t v = leadingDigits8(reinterpret_cast<const char16_t*>(s) + p, &n);
      w = w * kPow10u[n] + v;
      p += n;
      if (n < 8) return p - from;
    }
  }
#endif
  for (;;) {
    uint32_t x = 0;
    int32_t k = 0;
    for (; k < 9 && p < len && isDigit(s[p]); p++, k++)
      x = x * 10 + static_cast<uint32_t>(s[p] - '0');
    if (k == 0) break;
    w = w * kPow10u[k] + x;
    if (k < 9) break;
  }
  return p - from;
}

// The digits before the exponent that are not leading zeros, from the mantissa's first unit at
// p (after the sign) to e.
template <typename Unit>
int32_t significantDigits(const Unit* s, int32_t p, int32_t e, int32_t count) {
  for (; p < e && (s[p] == '0' || s[p] == '.'); p++) {
    if (s[p] == '0') count--;
  }
  return count;
}

}  // namespace number_detail

// Reads a plain number from pos into r and returns the position after it (r.end): as much of
// the order sign, digits, point, digits, exponent mark, sign, digits as the units at pos hold.
// Always inlined: it is the body of the parser's value scan.
template <typename Unit>
[[gnu::always_inline]] inline int32_t readPlainNumber(const Unit* s, int32_t pos, int32_t len,
                                                      PlainNumber& r) {
  using number_detail::digitRun;
  using number_detail::isDigit;
  int32_t p = pos;
  const Unit first = p < len ? s[p] : Unit{0};
  if (first == '-' || first == '+') p++;
  const int32_t mantissa = p;
  uint8_t parts = 0;
  uint64_t w = 0;
  int32_t count = digitRun(s, p, len, w);  // all digits before the exponent
  int32_t frac = 0;                        // those after the point
  if (p < len && s[p] == '.') {
    parts = kPartPoint;
    p++;
    frac = digitRun(s, p, len, w);
    count += frac;
  }
  const int32_t mantissaEnd = p;
  if (count > 0) parts |= kPartDigit;
  int32_t e = 0;
  bool expOk = true;
  if (p < len && (s[p] == 'e' || s[p] == 'E')) {
    parts |= kPartExponent;
    p++;
    bool down = false;
    if (p < len && (s[p] == '-' || s[p] == '+')) {
      parts |= kPartExponentSign;
      down = s[p] == '-';
      p++;
    }
    const int32_t from = p;
    for (; p < len && isDigit(s[p]); p++) {
      if (p - from < 4) e = e * 10 + static_cast<int32_t>(s[p] - '0');
    }
    if (p > from) parts |= kPartDigit;
    expOk = p > from && p - from <= 4;
    if (down) e = -e;
  }
  r.end = p;
  r.digits = w;
  r.exp10 = e - frac;
  r.readable =
      count > 0 && expOk &&
      (count <= 19 || number_detail::significantDigits(s, mantissa, mantissaEnd, count) <= 19);
  r.negative = first == '-';
  r.shortInt =
      (parts & (kPartPoint | kPartExponent)) == 0 && first != '+' && count >= 1 && count <= 18;
  r.parts = parts;
  return p;
}

}  // namespace ks

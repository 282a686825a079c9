#include "json/engine/number.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ks {

namespace {

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

double readDecimal(const char* s, int32_t n) {
  const char* p = s;
  const char* end = s + n;
  while (p < end && (*p == ' ' || (*p >= 9 && *p <= 13))) p++;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || !(isDecimalDigit(*p) || *p == '.')) return 0;
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    v = strtod(p, nullptr);  // HUGE_VAL or the underflowed value, as atof gives it
  } else if (r.ec != std::errc()) {
    return 0;  // a sign or point without digits: nothing read, so a positive 0 as atof gives
  }
  return negative ? -v : v;
}

// A numeric token holds only ASCII units, which code page 936 keeps as they are, so the
// narrowing is done here.
double readDecimalUnits(const char16_t* t, int32_t n) {
  char small[64];
  char* buf = small;
  if (n >= static_cast<int32_t>(sizeof small)) {
    buf = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
    if (buf == nullptr) return 0;
  }
  int32_t i = 0;
#ifdef __SSE2__
  for (; i + 8 <= n; i += 8) {  // the units are ASCII: pack eight at a time
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(buf + i), _mm_packus_epi16(v, v));
  }
#endif
  for (; i < n; i++) buf[i] = static_cast<char>(t[i]);
  buf[n] = 0;
  const double v = readDecimal(buf, n);
  if (buf != small) free(buf);
  return v;
}

}  // namespace ks

#include "json/engine/number.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ks {

namespace {

// ---- powers of five ------------------------------------------------------------------------
// 5^q for every q a double's decimal exponent can need, each as 128 bits with the top bit set
// (hi:lo) and a binary scale: 5^q = (hi:lo + f) × 2^scale with 0 <= f < 1, and f = 0 for
// 0 <= q <= 55 (where 5^q has at most 128 bits). Made when the program is compiled, from exact
// big integers: 5^q by repeated multiplication, and for q < 0 the quotient of a large power of
// two by 5^-q, by repeated division (the floor of a floor is the floor of the whole quotient).

constexpr int32_t kMinPow = -342;  // below: every 19-digit number is under the normal range
constexpr int32_t kMaxPow = 308;   // above: over it
constexpr int32_t kLimbs = 30;     // 960 bits: 2^959 / 5^342 still has more than 128 bits
constexpr int32_t kTopBit = 32 * kLimbs - 1;

struct Pow5 {
  uint64_t hi;
  uint64_t lo;
  int32_t scale;
};

struct Big {
  uint32_t limb[kLimbs] = {};

  constexpr int32_t bitLength() const {
    for (int32_t i = kLimbs - 1; i >= 0; i--) {
      if (limb[i] != 0) {
        int32_t b = 31;
        while ((limb[i] >> b) == 0) b--;
        return 32 * i + b + 1;
      }
    }
    return 0;
  }
  constexpr bool bit(int32_t i) const { return i >= 0 && ((limb[i / 32] >> (i % 32)) & 1) != 0; }
  constexpr void times5() {
    uint64_t carry = 0;
    for (uint32_t& l : limb) {
      const uint64_t t = static_cast<uint64_t>(l) * 5 + carry;
      l = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
  }
  constexpr void over5() {
    uint64_t rest = 0;
    for (int32_t i = kLimbs - 1; i >= 0; i--) {
      const uint64_t t = rest << 32 | limb[i];
      limb[i] = static_cast<uint32_t>(t / 5);
      rest = t % 5;
    }
  }
  // The 128 bits from bit b - 128 up to bit b - 1 (bits below 0 read as zero).
  constexpr Pow5 top128(int32_t b, int32_t scale) const {
    Pow5 p{0, 0, scale};
    for (int32_t i = 0; i < 64; i++) {
      if (bit(b - 128 + i)) p.lo |= uint64_t{1} << i;
      if (bit(b - 64 + i)) p.hi |= uint64_t{1} << i;
    }
    return p;
  }
};

struct Pow5Table {
  Pow5 p[kMaxPow - kMinPow + 1] = {};
  constexpr Pow5Table() {
    Big up;
    up.limb[0] = 1;
    for (int32_t q = 0; q <= kMaxPow; q++) {
      const int32_t b = up.bitLength();
      p[q - kMinPow] = up.top128(b, b - 128);
      up.times5();
    }
    Big down;
    down.limb[kLimbs - 1] = 1u << 31;  // 2^kTopBit
    for (int32_t q = -1; q >= kMinPow; q--) {
      down.over5();  // floor(2^kTopBit / 5^-q)
      const int32_t b = down.bitLength();
      p[q - kMinPow] = down.top128(b, b - 128 - kTopBit);
    }
  }
};

constexpr Pow5Table kPow5;

static_assert(kPow5.p[0 - kMinPow].hi == uint64_t{1} << 63 && kPow5.p[0 - kMinPow].lo == 0 &&
                  kPow5.p[0 - kMinPow].scale == -127,
              "5^0");
static_assert(kPow5.p[1 - kMinPow].hi == uint64_t{5} << 61 && kPow5.p[1 - kMinPow].scale == -125,
              "5^1");
// 5^-1 = 0.2 = 0.CCCC... in binary: the quotient's bits repeat 1100.
static_assert(kPow5.p[-1 - kMinPow].hi == 0xCCCCCCCCCCCCCCCCull &&
                  kPow5.p[-1 - kMinPow].lo == 0xCCCCCCCCCCCCCCCCull &&
                  kPow5.p[-1 - kMinPow].scale == -130,
              "5^-1");

// The powers of ten that a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kExactInt = uint64_t{1} << 53;  // the integers a double holds exactly

// digits × 5^q as 6 limbs of 32 bits (digits has its top bit set): (digits × (hi:lo)).
void multiply(uint64_t digits, const Pow5& p, uint32_t z[6]) {
  const uint32_t a[2] = {static_cast<uint32_t>(digits), static_cast<uint32_t>(digits >> 32)};
  const uint32_t b[4] = {static_cast<uint32_t>(p.lo), static_cast<uint32_t>(p.lo >> 32),
                         static_cast<uint32_t>(p.hi), static_cast<uint32_t>(p.hi >> 32)};
  for (int i = 0; i < 6; i++) z[i] = 0;
  for (int i = 0; i < 2; i++) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; j++) {
      const uint64_t t = static_cast<uint64_t>(a[i]) * b[j] + z[i + j] + carry;
      z[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    z[i + 4] = static_cast<uint32_t>(carry);
  }
}

// ---- the plain number of a whole text ------------------------------------------------------

template <typename Unit>
bool quick(const Unit* t, int32_t n, double* v) {
  PlainNumber r;
  return readPlainNumber(t, 0, n, r) == n && r.readable && r.toDouble(v);
}

}  // namespace

bool decimalToDouble(uint64_t digits, int32_t exp10, double* v) {
  if (digits == 0) return false;
  // Both operands exact: one correctly rounded operation.
  if (digits <= kExactInt && exp10 >= -22 && exp10 <= 22) {
    const double d = static_cast<double>(static_cast<int64_t>(digits));
    *v = exp10 >= 0 ? d * kExactPow10[exp10] : d / kExactPow10[-exp10];
    return true;
  }
  if (exp10 < kMinPow || exp10 > kMaxPow) return false;
  // digits × 10^exp10 = (digits << lz) × 5^exp10 × 2^(exp10 - lz). With 5^exp10 as the 128 bits
  // P (rounded down, by less than one unit) the product X = (digits << lz) × P has 191 or 192
  // bits, and the exact product lies in [X, X + 2^64).
  const int32_t lz = __builtin_clzll(digits);
  const uint64_t w = digits << lz;
  const Pow5& p = kPow5.p[exp10 - kMinPow];
  // First the top 64 bits of w × (the top 64 bits of P): the exact product is above them × 2^128
  // by less than 2^129, which decides the rounding unless the bits between the half bit and
  // bit 129 are all ones (or the product is exact and may be half-way).
  const uint64_t w0 = static_cast<uint32_t>(w), w1 = w >> 32;
  const uint64_t p0 = static_cast<uint32_t>(p.hi), p1 = p.hi >> 32;
  const uint64_t m00 = w0 * p0, m01 = w0 * p1, m10 = w1 * p0, m11 = w1 * p1;
  const uint64_t cross = (m00 >> 32) + static_cast<uint32_t>(m01) + static_cast<uint32_t>(m10);
  uint64_t high = m11 + (m01 >> 32) + (m10 >> 32) + (cross >> 32);
  int32_t k = (high >> 63) != 0 ? 11 : 10;  // bits of `high` below the 53 kept
  uint64_t halfBit = uint64_t{1} << (k - 1);
  const bool exact = exp10 >= 0 && exp10 <= 55;
  bool up = (high & halfBit) != 0;
  const uint64_t between = (halfBit - 1) >> 1;  // bits 1 to k - 2
  if (exact || ((high >> 1) & between) == between) {
    // The whole product X = w × P, 192 bits: the exact one lies in [X, X + 2^64).
    uint32_t z[6];
    multiply(w, p, z);
    high = static_cast<uint64_t>(z[5]) << 32 | z[4];
    k = (z[5] >> 31) != 0 ? 11 : 10;
    halfBit = uint64_t{1} << (k - 1);
    const uint64_t belowHalf = high & (halfBit - 1);
    if (exact) {
      // Below, above or at the half-way point (ties to even).
      const bool rest = belowHalf != 0 || (z[3] | z[2] | z[1] | z[0]) != 0;
      up = (high & halfBit) != 0 && (rest || ((high >> k) & 1) != 0);
    } else {
      // When the bits between the half bit and bit 64 are all ones, the half-way point or the
      // next mantissa may lie in between.
      if (belowHalf == halfBit - 1 && (z[3] & z[2]) == 0xFFFFFFFFu) return false;
      up = (high & halfBit) != 0;
    }
  }
  uint64_t mantissa = high >> k;
  mantissa += up ? 1 : 0;
  int32_t exponent = 128 + k + p.scale + exp10 - lz;  // of the mantissa's lowest bit
  if (mantissa == kExactInt) {
    mantissa >>= 1;
    exponent++;
  }
  const int32_t biased = exponent + 52 + 1023;
  if (biased <= 0 || biased >= 2047) return false;  // subnormal or out of range
  const uint64_t bits =
      static_cast<uint64_t>(biased) << 52 | (mantissa & ((uint64_t{1} << 52) - 1));
  memcpy(v, &bits, sizeof bits);
  return true;
}

bool readDecimalQuick(const char* s, int32_t n, double* v) {
  return quick(s, n, v);
}

bool readDecimalQuick(const char16_t* t, int32_t n, double* v) {
  return quick(t, n, v);
}

double readDecimalGeneral(const char* s, int32_t n) {
  const char* p = s;
  const char* end = s + n;
  while (p < end && (*p == ' ' || (*p >= 9 && *p <= 13))) p++;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || !(number_detail::isDigit(static_cast<unsigned char>(*p)) || *p == '.')) return 0;
  double v = 0;
  auto r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    v = strtod(p, nullptr);  // HUGE_VAL or the underflowed value, as atof gives it
  } else if (r.ec != std::errc()) {
    return 0;  // a sign or point without digits: nothing read, so a positive 0 as atof gives
  }
  return negative ? -v : v;
}

double readDecimal(const char* s, int32_t n) {
  double v;
  return quick(s, n, &v) ? v : readDecimalGeneral(s, n);
}

// A numeric token holds only ASCII units, which code page 936 keeps as they are, so the
// narrowing is done here when the general road is needed.
bool readDecimalUnits(const char16_t* t, int32_t n, plat::Handle heap, double* v) {
  if (quick(t, n, v)) return true;
  char small[64];
  char* buf = small;
  if (n >= static_cast<int32_t>(sizeof small)) {
    buf = static_cast<char*>(plat::HeapAlloc(heap, 0, static_cast<size_t>(n) + 1));
    if (buf == nullptr) return false;
  }
  int32_t i = 0;
#ifdef __SSE2__
  for (; i + 8 <= n; i += 8) {  // the units are ASCII: pack eight at a time
    const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(buf + i), _mm_packus_epi16(u, u));
  }
#endif
  for (; i < n; i++) buf[i] = static_cast<char>(t[i]);
  buf[n] = 0;
  *v = readDecimalGeneral(buf, n);
  if (buf != small) plat::HeapFree(heap, 0, buf);
  return true;
}

}  // namespace ks

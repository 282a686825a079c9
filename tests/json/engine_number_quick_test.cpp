// The decimal reader's quick road (a whole plain number of up to 19 digits, read with integer
// arithmetic) against its general road (the library's correctly rounded conversion): where the
// quick road answers, the bits are the same, in both builds; where it cannot tell, it declines.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "json/engine/number.h"

namespace ks {

namespace {

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string bitsOf(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  char t[24];
  snprintf(t, sizeof t, "%016" PRIx64, b);
  return t;
}

// ---- an exact judge ------------------------------------------------------------------------
// Whether d is the double nearest to the plain decimal text (ties to even), decided with big
// integers, so the judge depends on no library conversion.

using Big = std::vector<uint32_t>;  // little-endian limbs

void mulSmall(Big& b, uint32_t m) {
  uint64_t carry = 0;
  for (uint32_t& l : b) {
    const uint64_t t = static_cast<uint64_t>(l) * m + carry;
    l = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) b.push_back(static_cast<uint32_t>(carry));
}

void shiftLeft(Big& b, int bits) {
  b.insert(b.begin(), static_cast<size_t>(bits / 32), 0);
  if (bits % 32 != 0) mulSmall(b, uint32_t{1} << (bits % 32));
}

int compare(Big a, Big b) {
  while (!a.empty() && a.back() == 0) a.pop_back();
  while (!b.empty() && b.back() == 0) b.pop_back();
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// digits × 10^exp10 against odd × 2^exp2.
int compareScaled(const std::string& digits, int exp10, uint64_t odd, int exp2) {
  Big left{0}, right{static_cast<uint32_t>(odd), static_cast<uint32_t>(odd >> 32)};
  for (char c : digits) {
    mulSmall(left, 10);
    uint64_t carry = static_cast<uint64_t>(c - '0');
    for (size_t k = 0; k < left.size() && carry != 0; k++) {
      carry += left[k];
      left[k] = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    if (carry != 0) left.push_back(static_cast<uint32_t>(carry));
  }
  for (int i = 0; i < (exp10 > 0 ? exp10 : -exp10); i++) mulSmall(exp10 > 0 ? left : right, 10);
  shiftLeft(exp2 > 0 ? right : left, exp2 > 0 ? exp2 : -exp2);
  return compare(left, right);
}

bool nearest(const std::string& text, double d) {
  // The digits and the decimal exponent of a plain number.
  std::string digits;
  int exp10 = 0;
  size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
  bool point = false;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; i++) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    digits += text[i];
    if (point) exp10--;
  }
  if (i < text.size()) exp10 += std::stoi(text.substr(i + 1));
  if (digits.find_first_not_of('0') == std::string::npos) return d == 0;
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  const int biased = static_cast<int>(b >> 52 & 0x7FF);
  if (biased == 0 || biased == 0x7FF) return false;  // the quick road gives normal doubles only
  const uint64_t m = (b & ((uint64_t{1} << 52) - 1)) | uint64_t{1} << 52;
  const int e = biased - 1075;  // |d| = m × 2^e
  // The half-way points to the neighbours; below a power of two the lower one is nearer.
  const bool power = m == uint64_t{1} << 52 && biased > 1;
  const int low = power ? compareScaled(digits, exp10, 4 * m - 1, e - 2)
                        : compareScaled(digits, exp10, 2 * m - 1, e - 1);
  const int high = compareScaled(digits, exp10, 2 * m + 1, e - 1);
  const bool even = (m & 1) == 0;
  return (low > 0 || (low == 0 && even)) && (high < 0 || (high == 0 && even));
}

enum class Road { Quick, General, Either };

int gGeneralOff = 0;  // texts where the general road was found off by the judge

// Checks one text both ways (bytes and UTF-16 units); answers whether the quick road took it.
// Where both roads answer, the bits are the same, unless the judge finds the general road's
// result is not the nearest double and the quick road's is.
bool agrees(const std::string& text, Road road = Road::Either, bool judge = false) {
  const int32_t n = static_cast<int32_t>(text.size());
  const double general = readDecimalGeneral(text.c_str(), n);
  double quick = 12345.0;
  const bool took = readDecimalQuick(text.c_str(), n, &quick);
  const std::u16string u(text.begin(), text.end());
  double quickUnits = 12345.0;
  const bool tookUnits = readDecimalQuick(u.c_str(), n, &quickUnits);
  EXPECT_EQ(took, tookUnits) << "[" << text << "]";
  double expected = general;
  if (took) {
    EXPECT_TRUE(sameBits(quickUnits, quick)) << "[" << text << "] as units";
    if (!sameBits(quick, general)) {
      EXPECT_TRUE(nearest(text, std::fabs(quick)))
          << "[" << text << "] quick " << bitsOf(quick) << ", general " << bitsOf(general);
      EXPECT_FALSE(nearest(text, std::fabs(general))) << "[" << text << "]";
      gGeneralOff++;
      expected = quick;
    } else if (judge) {
      EXPECT_TRUE(nearest(text, std::fabs(quick))) << "[" << text << "] " << bitsOf(quick);
    }
  } else {
    EXPECT_TRUE(sameBits(quick, 12345.0)) << "[" << text << "] declined but wrote";
  }
  EXPECT_TRUE(sameBits(readDecimal(text.c_str(), n), expected)) << "[" << text << "]";
  double units = 0;
  EXPECT_TRUE(readDecimalUnits(u.c_str(), n, plat::GetProcessHeap(), &units));
  EXPECT_TRUE(sameBits(units, expected)) << "[" << text << "]";
  if (road == Road::Quick) {
    EXPECT_TRUE(took) << "[" << text << "] should be read quickly";
  } else if (road == Road::General) {
    EXPECT_FALSE(took) << "[" << text << "] should be left";
  }
  return took;
}

TEST(JsonNumberQuick, JudgeKnowsTheNearestDouble) {
  EXPECT_TRUE(nearest("0.1", 0.1));
  EXPECT_FALSE(nearest("0.1", std::nextafter(0.1, 1.0)));
  EXPECT_FALSE(nearest("0.1", std::nextafter(0.1, 0.0)));
  EXPECT_TRUE(nearest("9007199254740993", 9007199254740992.0));  // a tie goes to the even one
  EXPECT_FALSE(nearest("9007199254740993", 9007199254740994.0));
  EXPECT_TRUE(nearest("2.2250738585072014e-308", 2.2250738585072014e-308));
  EXPECT_TRUE(nearest("1e23", 1e23));
  EXPECT_FALSE(nearest("1e23", std::nextafter(1e23, 0.0)));
}

struct QuickRow {
  const char* text;
  Road road;
};

TEST(JsonNumberQuick, TrickyTextsGiveTheGeneralBits) {
  const QuickRow rows[] = {
      // Exact powers and the limits of the exact double products.
      {"1", Road::Quick},
      {"1e22", Road::Quick},
      {"1e23", Road::Quick},
      {"1e-22", Road::Quick},
      {"1e-23", Road::Quick},
      {"9007199254740992", Road::Quick},
      {"9007199254740992e22", Road::Quick},
      {"9007199254740992e23", Road::Quick},
      {"9007199254740992e-22", Road::Quick},
      {"9007199254740993e-22", Road::Quick},
      {"123456789012345e-22", Road::Quick},
      {"1e55", Road::Quick},
      {"1e56", Road::Quick},
      {"3e55", Road::Quick},
      {"1e308", Road::Quick},
      {"1e-307", Road::Quick},
      {"0.5", Road::Quick},
      {"0.25e1", Road::Quick},
      // 15, 16, 17 and 19 significant digits.
      {"0.1", Road::Quick},
      {"0.3", Road::Quick},
      {"3.14159265358979", Road::Quick},
      {"3.141592653589793", Road::Quick},
      {"2.7182818284590452", Road::Quick},
      {"-65.613616999999977", Road::Quick},
      {"43.420273000000009", Road::Quick},
      {"1.7976931348623157e308", Road::Quick},
      {"9999999999999999999", Road::Quick},
      {"1000000000000000000e-18", Road::Either},
      {"1844674407370955161", Road::Quick},
      {"0.1000000000000000055511151231257827", Road::General},  // more than 19 digits
      {"18446744073709551615", Road::General},
      // Half-way between two doubles: exactly (ties to even), and in written form only.
      {"9007199254740993", Road::Quick},
      {"9007199254740995", Road::Quick},
      {"9223372036854776833", Road::Quick},
      {"9223372036854777857", Road::Quick},
      {"4503599627370496.5", Road::Either},
      {"4503599627370497.5", Road::Either},
      {"2.2250738585072013e-308", Road::Either},
      // The top of the range.
      {"1.7976931348623158e308", Road::Quick},
      {"1.7976931348623159e308", Road::General},
      {"1e309", Road::General},
      {"-1e400", Road::General},
      // The bottom of the normal range and below it.
      {"2.2250738585072014e-308", Road::Quick},
      {"2.2250738585072011e-308", Road::General},
      {"2.225073858507201e-308", Road::General},
      {"4.9406564584124654e-324", Road::General},
      {"1e-320", Road::General},
      {"1e-342", Road::General},
      {"1e-400", Road::General},
      // Zeros keep their sign, whatever the exponent.
      {"0", Road::Quick},
      {"-0", Road::Quick},
      {"+0", Road::Quick},
      {"-0.0", Road::Quick},
      {"-0e10", Road::Quick},
      {"-0.000e-5", Road::Quick},
      {"0e400", Road::Quick},
      {"-0e-9999", Road::Quick},
      {"0e12345", Road::General},
      // Leading zeros are not significant digits.
      {"00012", Road::Quick},
      {"-007", Road::Quick},
      {"0.000123", Road::Quick},
      {"000.5e1", Road::Quick},
      {"0000000000000000000000001", Road::Quick},
      {"0.00000000000000000000000000000000000000001234567890123456789", Road::Quick},
      {"-0.00000000000000000000000000000000000000001234567890123456789", Road::Quick},
      {"1234567890123456789000000e-30", Road::General},  // trailing zeros are counted
      // Forms at the edges of a plain number.
      {"5.", Road::Quick},
      {".5", Road::Quick},
      {"-.5", Road::Quick},
      {"+.5", Road::Quick},
      {"7.e2", Road::Quick},
      {"1E+2", Road::Quick},
      {"1e-0003", Road::Quick},
      {"1e00003", Road::General},
      {".", Road::General},
      {"-", Road::General},
      {"", Road::General},
      {"e5", Road::General},
      {".e1", Road::General},
      {"1e", Road::General},
      {"1e+", Road::General},
      {"1.2.3", Road::General},
      {"1e5e5", Road::General},
      {"--1", Road::General},
      {"+-1", Road::General},
      {" 1.5", Road::General},
      {"1.5 ", Road::General},
      {"0x10", Road::General},
      {"0x1p3", Road::General},
      {"inf", Road::General},
      {"nan", Road::General},
      {"1,5", Road::General},
  };
  for (const QuickRow& r : rows) agrees(r.text, r.road, true);
}

TEST(JsonNumberQuick, HalfWayIntegersRoundToEven) {
  // (2^53 + odd) × 2^k: exactly half-way between two doubles; 19 digits at most.
  for (uint64_t odd = 1; odd < 64; odd += 2) {
    for (int k = 0; k <= 10; k++) {
      const uint64_t v = ((uint64_t{1} << 53) + odd) << k;
      agrees(std::to_string(v), Road::Quick, true);
      agrees(std::to_string(v - 1), Road::Quick, true);
      agrees(std::to_string(v + 1), Road::Quick, true);
    }
  }
  // The same values over a power of ten: half-way in written form only.
  for (uint64_t odd = 1; odd < 64; odd += 2) {
    const uint64_t v = ((uint64_t{1} << 53) + odd) * 5;
    const std::string d = std::to_string(v);
    agrees(d.substr(0, d.size() - 1) + "." + d.substr(d.size() - 1), Road::Either, true);
  }
}

// Random plain numbers over the whole range of the quick road and past it: digit counts of 1 to
// 20, the point anywhere, exponents that reach below and above the normal range, and the
// shortest and longer texts of random doubles.
TEST(JsonNumberQuick, RandomSweep) {
  std::mt19937_64 rng(20261224);
  int quick = 0, inRange = 0;
  for (int i = 0; i < 200000; i++) {
    std::string s;
    if (rng() & 1) s += '-';
    const int digits = 1 + static_cast<int>(rng() % 20);
    std::string m;
    for (int d = 0; d < digits; d++) m += static_cast<char>('0' + rng() % 10);
    const int point = static_cast<int>(rng() % (digits + 2));
    if (point <= digits) {
      s += m.substr(0, point) + "." + m.substr(point);
    } else {
      s += m;
    }
    const int exp = static_cast<int>(rng() % 700) - 360;
    if (rng() % 4 != 0) s += (rng() & 1 ? "e" : "E") + std::to_string(exp);
    agrees(s, Road::Either, i % 8 == 0);
  }
  for (int i = 0; i < 100000; i++) {
    uint64_t bits = rng();
    if (i % 2 == 0)
      bits = (bits & ~(uint64_t{0x7FF} << 52)) | (static_cast<uint64_t>(1023 + i % 120 - 60) << 52);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (d != d || d - d != 0) continue;  // NaN or infinity
    char t[40];
    for (int precision : {15, 16, 17}) {
      snprintf(t, sizeof t, "%.*g", precision, d);
      const bool normal = std::fabs(d) >= 2.2250738585072014e-308;
      inRange += normal ? 1 : 0;
      quick += agrees(t, Road::Either, i % 8 == 0) && normal ? 1 : 0;
    }
  }
  // The quick road must carry the ordinary numbers, not leave them all to the general one.
  EXPECT_GT(quick, inRange * 99 / 100);
}

}  // namespace

}  // namespace ks

// The one decimal reader of the JSON engine (parser tokens and String values read as numbers):
// the value of a text's leading decimal number under atof's rules, the same in both builds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "json/engine/number.h"

namespace ks {

namespace {

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

struct NumberRow {
  std::string text;
  double value;
};

TEST(JsonNumber, LeadingDecimalNumberAsAtofReadsIt) {
  std::string longDigits = "3.";
  for (int i = 0; i < 300; i++) longDigits += static_cast<char>('0' + (i * 7) % 10);
  const NumberRow rows[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"-0.0", -0.0},
      {"+0", 0.0},
      {"-0e5", -0.0},
      {"1.50", 1.5},
      {".5", 0.5},
      {"5.", 5},
      {"-.5", -0.5},
      {"+.5", 0.5},
      {"00012", 12},
      {"1e3", 1000},
      {"1E+2", 100},
      {"1e-3", 0.001},
      {"7.e2", 700},
      // The longest decimal prefix: an exponent mark without digits, a second point, text.
      {"1e", 1},
      {"1e+", 1},
      {"1e-x", 1},
      {"1.2.3", 1.2},
      {"1.2e3.4", 1200},
      {"1e5e5", 1e5},
      {"12abc", 12},
      {"1_000", 1},
      {"1,5", 1},
      {"1 2", 1},
      {"  42", 42},
      {"\t\n\v\f\r7", 7},
      // Nothing read gives a positive 0, a lone sign included.
      {"", 0.0},
      {" ", 0.0},
      {"-", 0.0},
      {"+", 0.0},
      {".", 0.0},
      {"-.", 0.0},
      {"--1", 0.0},
      {"-+1", 0.0},
      {"- 1", 0.0},
      {"e5", 0.0},
      {".e1", 0.0},
      {"-.e2", 0.0},
      // No hexadecimal numbers, infinities or NaNs, in either build.
      {"0x10", 0},
      {"0X1A", 0},
      {"0x1p3", 0},
      {"inf", 0.0},
      {"-inf", 0.0},
      {"INF", 0.0},
      {"nan", 0.0},
      {"infinity", 0.0},
      {"-nan(1)", 0.0},
      // Correctly rounded, and out of range as atof gives it.
      {"0.1", 0.1},
      {"0.3", 0.3},
      {"9007199254740993", 9007199254740993.0},
      {"9007199254740995.0", 9007199254740995.0},
      {"123456789012345678.5", 123456789012345678.5},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {longDigits, 3.0741852963074185},
      {std::string(400, '9'), HUGE_VAL},
      {"1e400", HUGE_VAL},
      {"-1e400", -HUGE_VAL},
      {"1e-400", 0.0},
      {"0." + std::string(350, '0') + "1e340", 1e-11},
  };
  for (const NumberRow& r : rows) {
    const double got = ks::readDecimal(r.text.c_str(), static_cast<int32_t>(r.text.size()));
    EXPECT_TRUE(sameBits(got, r.value)) << "[" << r.text << "] gives " << got;
    // The parser's form: the same text as ASCII UTF-16 units.
    const std::u16string u(r.text.begin(), r.text.end());
    double units = 0;
    EXPECT_TRUE(ks::readDecimalUnits(u.c_str(), static_cast<int32_t>(u.size()),
                                     ks::plat::GetProcessHeap(), &units));
    EXPECT_TRUE(sameBits(units, r.value)) << "[" << r.text << "] as units gives " << units;
  }
}

}  // namespace

}  // namespace ks

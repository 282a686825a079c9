// The one decimal reader of the JSON engine: the value of a text's leading decimal number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "json/engine/number.h"

namespace {

std::vector<std::string> trickyTexts() {
  std::vector<std::string> t = {
      "0", "1", "-1", "+1", "1.5", "1.50", ".5", "5.", "-.5", "+.5", "-", "+", ".", "-.", "+.",
      "+-1", "--1", "-+1", "1e3", "1E+2", "1e-3", "1e", "1e+", "1e-x", "1.2.3", "1.2e3.4",
      "  42", "\t\n\v\f\r7", "12abc", "0x10", "0X1A", "0x1p3", "inf", "-inf", "INF", "nan",
      "NaN", "infinity", "-nan(1)", "1e400", "-1e400", "1e-400", "4.9406564584124654e-324",
      "2.4703282292062327e-324", "2.2250738585072011e-308", "2.2250738585072014e-308",
      "1.7976931348623157e308", "1.7976931348623159e308", "9007199254740993",
      "9007199254740995.0", "0.1", "0.3", "123456789012345678.5", "00012", "1_000", "1,5",
      "1 2", "- 1", "1e5e5", "e5", ".e1", "-0", "-0.0", "+0", "-0e5", "", " ", "0.000001e6",
      "1e0000000000000000000000003", "1e-0000000000000000000000003", "7e+", "7.e2", "-.e2",
      "\xA3\xB1", "1\xA3\xB2", "99999999999999999999999999999999999999999999"};
  std::string longDigits = "3.";
  for (int i = 0; i < 300; i++) longDigits += static_cast<char>('0' + (i * 7) % 10);
  t.push_back(longDigits);
  t.push_back(std::string(400, '9'));
  t.push_back("0." + std::string(350, '0') + "1e340");
  return t;
}

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(JsonNumber, TheTwoReadersAgree) {
  for (const std::string& s : trickyTexts()) {
    std::u16string u(s.begin(), s.end());
    std::string copy = s;
    const double parser = readDecimalUnits(u.c_str(), static_cast<int32_t>(u.size()));
    const double getter = readDecimalAtof(copy.data());
    EXPECT_TRUE(sameBits(parser, getter)) << "[" << s << "] parser " << parser << " getter " << getter;
  }
}

}  // namespace

// KS_GBK texts: the bytes the compiler makes from UTF-8, checked against known codes and,
// for every character the table can give, against the platform's own code page 936
// conversion (on win32, the system's).
#include "base/gbk_literal.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace ks {

namespace {

#define KS_TEST_NAME_TEXT(name) KS_GBK(#name)

std::string hex(const char* s, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

TEST(GbkLiteral, KnownTexts) {
  struct Row {
    const char* text;
    size_t size;
    const char* bytes;
  };
  const Row rows[] = {
      {KS_GBK("Kestrune"), sizeof KS_GBK("Kestrune"), "4B65737472756E65"},
      {KS_GBK("初始化"), sizeof KS_GBK("初始化"), "B3F5CABCBBAF"},
      {KS_GBK("账号：\r\n"), sizeof KS_GBK("账号：\r\n"), "D5CBBAC5A3BA0D0A"},
      {KS_GBK("乗俓"), sizeof KS_GBK("乗俓"), "815C825C"},  // trail bytes 5C
      {KS_GBK("é·"), sizeof KS_GBK("é·"), "A8A6A1A4"},
      {KS_GBK(""), sizeof KS_GBK(""), ""},
      {KS_TEST_NAME_TEXT(发送群消息), sizeof KS_TEST_NAME_TEXT(发送群消息), "B7A2CBCDC8BACFFBCFA2"},
  };
  for (const Row& r : rows) {
    const std::string want = r.bytes;
    EXPECT_EQ(hex(r.text, r.size - 1), want);
    EXPECT_EQ(r.size - 1, want.size() / 2) << want;
    EXPECT_EQ(r.text[r.size - 1], '\0') << want;
  }
}

// Every code the table holds is the one the platform's conversion gives for that character.
TEST(GbkLiteral, TableAgreesWithCodePage936) {
  auto check = [](uint32_t cp, uint16_t code) {
    const char16_t unit = static_cast<char16_t>(cp);
    char out[4] = {};
    bool usedDefault = false;
    const int n = plat::WideCharToMultiByte(936, 0x400 /* no best fit */, &unit, 1, out, 4, nullptr,
                                            &usedDefault);
    const std::string want = code > 0xFF ? hex(reinterpret_cast<const char*>(&code) + 1, 1) +
                                               hex(reinterpret_cast<const char*>(&code), 1)
                                         : hex(reinterpret_cast<const char*>(&code), 1);
    return !usedDefault && hex(out, n > 0 ? static_cast<size_t>(n) : 0) == want;
  };
  int faults = 0;
  for (uint32_t cp = gbk_literal::kCjkFirst; cp <= gbk_literal::kCjkLast; ++cp) {
    if (!check(cp, gbk_literal::kCjkCodes[cp - gbk_literal::kCjkFirst]) && ++faults < 10)
      ADD_FAILURE() << "U+" << std::hex << cp;
  }
  for (const gbk_literal::CodePair& p : gbk_literal::kOtherCodes) {
    if (!check(p.codePoint, p.code) && ++faults < 10)
      ADD_FAILURE() << "U+" << std::hex << p.codePoint;
  }
  EXPECT_EQ(faults, 0);
}

}  // namespace

}  // namespace ks

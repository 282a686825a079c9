// Code page conversions, linguistic order and integer parsing of the platform layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace ks {

namespace {

using plat::kCodePageGbk;
using plat::kCodePageUtf8;

// Converts in two passes: a call with no buffer measures, then a second one fills exactly that
// many units, and both must report the same count. The length is passed explicitly, so a NUL
// inside the bytes is converted like any other and no terminator is added. A result of 0, from
// empty input or a failed conversion, comes back as an empty string.
std::u16string toWide(unsigned cp, const std::string& bytes, uint32_t flags = 0) {
  int n = plat::MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()),
                                    nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (n > 0) {
    EXPECT_EQ(n, plat::MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()),
                                           out.data(), n));
  }
  return out;
}

// The reverse of toWide, with the same measure and fill passes. Both passes receive usedDefault,
// so the caller sees the value left by the last call made.
std::string toBytes(unsigned cp, const std::u16string& units, bool* usedDefault = nullptr,
                    const char* defaultChar = nullptr) {
  int n = plat::WideCharToMultiByte(cp, 0, units.data(), static_cast<int>(units.size()), nullptr, 0,
                                    defaultChar, usedDefault);
  std::string out(static_cast<size_t>(n), '\0');
  if (n > 0) {
    EXPECT_EQ(n, plat::WideCharToMultiByte(cp, 0, units.data(), static_cast<int>(units.size()),
                                           out.data(), n, defaultChar, usedDefault));
  }
  return out;
}

TEST(CodePage936, RoundTrips) {
  struct Row {
    std::string gbk;
    std::u16string wide;
  } rows[] = {
      {"abc", u"abc"},
      {"\xD6\xD0\xCE\xC4", u"中文"},
      {"Kestrune \xD7\xB4\xCC\xAC!", u"Kestrune 状态!"},
      {"\xA8\xA6", u"\u00E9"},  // é
      {"\x80", u"\u20AC"},      // the euro sign is one byte
      {"\xFF", u"\uF8F5"},      // so is 0xFF, in the private use area
      {"\xAA\xA1", u"\uE000"},  // first user-defined code
      {"\xA1\xA1", u"\u3000"},  // ideographic space
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  // Each row is checked in both directions, so only pairs that map back to the same bytes fit in
  // this table. One-way mappings such as best fits belong in UnmappableUnits.
  for (const Row& r : rows) {
    EXPECT_EQ(toWide(kCodePageGbk, r.gbk), r.wide) << r.gbk;
    EXPECT_EQ(toBytes(kCodePageGbk, r.wide), r.gbk) << r.gbk;
  }
}

// Walks 126 lead bytes (0x81 to 0xFE) by 190 trail bytes (0x40 to 0xFE without 0x7F), 23940 codes
// in all. Since each must come back as its own two bytes, no two codes can share a unit.
TEST(CodePage936, EveryDoubleByteCodeComesBack) {
  int valid = 0;
  for (int lead = 0x81; lead <= 0xFE; lead++) {
    for (int trail = 0x40; trail <= 0xFE; trail++) {
      if (trail == 0x7F) continue;
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      char16_t u[2];
      ASSERT_EQ(1, plat::MultiByteToWideChar(kCodePageGbk, 0, in, 2, u, 2));
      // A question mark here means that the code is unassigned. It is left out of the count, so
      // the total after the loops catches it.
      if (u[0] == u'?') continue;
      valid++;
      char back[4];
      ASSERT_EQ(2, plat::WideCharToMultiByte(kCodePageGbk, 0, u, 1, back, 4, nullptr, nullptr))
          << std::hex << lead << trail;
      EXPECT_EQ(0, memcmp(in, back, 2)) << std::hex << lead << trail;
    }
  }
  EXPECT_EQ(valid, 126 * 190);  // Windows assigns every code: GBK plus the private use area
}

// In the first row 0x81 swallows the 0x20, the pair gives one '?', and 0x41 is then read afresh as
// 'A'. In the last row the four bytes are read as two bad pairs, hence two question marks.
TEST(CodePage936, InvalidBytesBecomeQuestionMarks) {
  struct Row {
    std::string gbk;
    std::u16string wide;
  } rows[] = {
      {"\x81\x20\x41", u"?A"},  // a lead byte takes any next byte with it
      {"\x81\x7F", u"?"},
      {"A\x81", u"A?"},                                       // a lead byte at the end
      {std::string("\x81\0", 2), std::u16string(u"?\0", 2)},  // but not a NUL
      {"\x81\x30\x81\x30", u"??"},  // four-byte GB18030 codes are not code page 936
  };
  for (const Row& r : rows) EXPECT_EQ(toWide(kCodePageGbk, r.gbk), r.wide) << r.gbk;
  // With MB_ERR_INVALID_CHARS the conversion fails instead.
  char16_t out[8];
  // The cut-off lead byte fails the whole call, although the 'A' before it is convertible. The
  // next line shows that the flag leaves valid text alone: three bytes give two units.
  EXPECT_EQ(0, plat::MultiByteToWideChar(kCodePageGbk, 8, "A\x81", 2, out, 8));
  EXPECT_EQ(2, plat::MultiByteToWideChar(kCodePageGbk, 8, "A\xD6\xD0", 3, out, 8));
}

TEST(CodePage936, UnmappableUnits) {
  // usedDefault tells a best fit from a real loss: U+00C0 becomes another letter and U+00B2 a
  // plain 2 without setting it, while a unit replaced by '?' does set it.
  struct Row {
    std::u16string wide;
    std::string gbk;
    bool usedDefault;
  } rows[] = {
      {u"\u00C0", "\xA8\xA4", false},  // best fit: A grave is written as a grave
      {u"\u00B2", "2", false},         {u"\u30FB", "?", true},
      {u"\xD800", "?", true},           // lone surrogate
      {u"x\U0001F600y", "x??y", true},  // a pair gives one '?' per unit
  };
  for (const Row& r : rows) {
    // Starts as the opposite of the expected value, so a conversion that never writes the flag
    // fails the row.
    bool used = !r.usedDefault;
    EXPECT_EQ(toBytes(kCodePageGbk, r.wide, &used), r.gbk);
    EXPECT_EQ(used, r.usedDefault) << r.gbk;
  }
  EXPECT_EQ(toBytes(kCodePageGbk, u"a\u30FB", nullptr, "*"), "a*");
}

TEST(CodePage936, SizesAndBuffers) {
  // srcLen -1 converts and counts the NUL.
  EXPECT_EQ(3, plat::MultiByteToWideChar(kCodePageGbk, 0, "a\xD6\xD0", -1, nullptr, 0));
  // One byte for 'a', two for the Chinese character and one for the NUL make 4.
  EXPECT_EQ(4,
            plat::WideCharToMultiByte(kCodePageGbk, 0, u"a中", -1, nullptr, 0, nullptr, nullptr));
  char16_t wide[3];
  EXPECT_EQ(3, plat::MultiByteToWideChar(kCodePageGbk, 0, "a\xD6\xD0", -1, wide, 3));
  // Reads up to the first NUL, so this also checks that the call above wrote the terminator.
  EXPECT_EQ(std::u16string(wide), u"a中");
  // A buffer too small for the text and its NUL gives 0, not a shortened count. Here 3 units are
  // needed and 2 offered; the next line needs 4 and offers 3.
  EXPECT_EQ(0, plat::MultiByteToWideChar(kCodePageGbk, 0, "a\xD6\xD0", -1, wide, 2));
  EXPECT_EQ(0, plat::MultiByteToWideChar(kCodePageGbk, 0, "abc", -1, wide, 3));
  char bytes[4];
  EXPECT_EQ(4, plat::WideCharToMultiByte(kCodePageGbk, 0, u"a中", -1, bytes, 4, nullptr, nullptr));
  EXPECT_STREQ(bytes, "a\xD6\xD0");
  // The double-byte character does not fit after 'a' in 2 bytes.
  EXPECT_EQ(0, plat::WideCharToMultiByte(kCodePageGbk, 0, u"a中", 2, bytes, 2, nullptr, nullptr));
  // A source length of 0 is a failure, not an empty success, and so is an unknown code page on the
  // next line.
  EXPECT_EQ(0, plat::MultiByteToWideChar(kCodePageGbk, 0, "abc", 0, wide, 3));
  EXPECT_EQ(0, plat::MultiByteToWideChar(12345, 0, "abc", -1, wide, 3));
}

TEST(CodePage936, LongMixedText) {
  std::u16string wide;
  // Both pieces take 4 bytes in GBK, but the Chinese one has 2 units and the other 4. The text is
  // thus 20000 bytes and 18570 units long, and mixing up the two lengths would show.
  for (int i = 0; i < 5000; i++) wide += (i % 7 == 0) ? u"状态" : u"abc ";
  std::string gbk = toBytes(kCodePageGbk, wide);
  EXPECT_EQ(toWide(kCodePageGbk, gbk), wide);
}

// Malformed input is replaced, not rejected. After 0xC3 the 0x28 is no continuation byte, so it
// survives as '('. The truncated E4 B8 gives one U+FFFD for both bytes, while the overlong C0 80
// gives one for each.
TEST(Utf8, Conversions) {
  EXPECT_EQ(toWide(kCodePageUtf8, "a\xE4\xB8\xAD"), u"a中");
  EXPECT_EQ(toWide(kCodePageUtf8, "\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(toWide(kCodePageUtf8, "\xC3\x28"), u"\uFFFD(");
  EXPECT_EQ(toWide(kCodePageUtf8, "\xE4\xB8"), u"\uFFFD");  // cut short
  EXPECT_EQ(toWide(kCodePageUtf8, "\xC0\x80"), u"\uFFFD\uFFFD");
  EXPECT_EQ(toWide(kCodePageUtf8, "\xFF"), u"\uFFFD");
  EXPECT_EQ(toBytes(kCodePageUtf8, u"a中\U0001F600"), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(toBytes(kCodePageUtf8, u"\xD800"), "\xEF\xBF\xBD");
  // The literals are split because a hexadecimal escape takes in every hex digit after it, and 'A'
  // would become part of the number.
  EXPECT_EQ(toBytes(kCodePageUtf8,
                    u"\xDC00"
                    u"A"),
            "\xEF\xBF\xBD"
            "A");
}

// Reduces a comparison result to -1, 0 or 1, so the table fixes only the direction and not the
// magnitude.
int sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

TEST(LinguisticOrder, Table) {
  // Letters decide before hyphens do: "a-c" follows "ab" because c follows b, and only for "co-op"
  // against "coop" does the hyphen break the tie. Digits compare as characters, so "10" comes
  // before "9".
  struct Row {
    const char16_t* a;
    const char16_t* b;
    int cmp;   // lstrcmpW
    int cmpi;  // lstrcmpiW
  } rows[] = {
      {u"b", u"C", -1, -1},
      {u"a", u"A", -1, 0},
      {u"A", u"b", -1, -1},
      {u"abc", u"ABC", -1, 0},
      {u"", u"a", -1, -1},
      {u"10", u"9", -1, -1},
      {u"a b", u"ab", -1, -1},
      {u"_a", u"a", -1, -1},
      {u"\u00E9", u"f", -1, -1},
      {u"\u00E9", u"\u00C9", -1, 0},
      {u"\u00E9", u"e", 1, 1},
      {u"中", u"a", 1, 1},
      {u"\uFF21", u"A", 1, 1},
      // Hyphens and apostrophes count only when the texts are otherwise equal.
      {u"co-op", u"coop", 1, 1},
      {u"co-op", u"coo-p", 1, 1},
      {u"a-b", u"a'b", 1, 1},
      {u"a--b", u"a-b", 1, 1},
      {u"a-c", u"ab", 1, 1},
      {u"a-b", u"ac", -1, -1},
      {u"-", u"a", -1, -1},
      {u"a-B", u"ab", 1, 1},
      {u"a_b", u"ab", -1, -1},
      {u"same", u"same", 0, 0},
      {u"", u"", 0, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(sign(plat::lstrcmpW(r.a, r.b)), r.cmp) << "lstrcmpW row " << (&r - rows);
    // Swapping the arguments must flip the sign, otherwise a sort using the function would have no
    // consistent order.
    EXPECT_EQ(sign(plat::lstrcmpW(r.b, r.a)), -r.cmp) << "lstrcmpW row " << (&r - rows);
    EXPECT_EQ(sign(plat::lstrcmpiW(r.a, r.b)), r.cmpi) << "lstrcmpiW row " << (&r - rows);
    EXPECT_EQ(sign(plat::lstrcmpiW(r.b, r.a)), -r.cmpi) << "lstrcmpiW row " << (&r - rows);
  }
  // Null sorts before even the empty string, and two nulls are equal.
  EXPECT_EQ(plat::lstrcmpW(nullptr, u""), -1);
  EXPECT_EQ(plat::lstrcmpW(u"", nullptr), 1);
  EXPECT_EQ(plat::lstrcmpW(nullptr, nullptr), 0);
}

TEST(LinguisticOrder, LongTextsIgnoringCase) {
  std::u16string lower(300, u'k'), upper(300, u'K');
  EXPECT_EQ(plat::lstrcmpiW(lower.c_str(), upper.c_str()), 0);
  EXPECT_LT(plat::lstrcmpW(lower.c_str(), upper.c_str()), 0);
  // With case ignored the first 300 units are equal, so the extra letter alone puts the shorter
  // text first.
  upper += u'a';
  EXPECT_LT(plat::lstrcmpiW(lower.c_str(), upper.c_str()), 0);
}

TEST(StrStrW, Finds) {
  const char16_t* hay = u"abcabd";
  // The search has to move past "abc" at the start, which shares two units with "abd", and returns
  // a pointer into the searched text.
  EXPECT_EQ(plat::StrStrW(hay, u"abd"), hay + 3);
  EXPECT_EQ(plat::StrStrW(hay, u"abc"), hay);
  EXPECT_EQ(plat::StrStrW(hay, u"ABD"), nullptr);
  EXPECT_EQ(plat::StrStrW(hay, u"abcabdx"), nullptr);
  // An empty needle finds nothing, unlike strstr, which would return the start of the text.
  EXPECT_EQ(plat::StrStrW(hay, u""), nullptr);
}

TEST(IntegerParsing, StrToInt) {
  constexpr int kFails = 77;  // left in place when StrToIntExW finds no digits
  // StrToIntW accepts a minus sign but neither a plus sign nor leading blanks, which StrToIntExW
  // skips. 4294967319 is 2^32 + 23, so 23 remains. "0x" parses as the digit 0 by default, but with
  // hexadecimal support the prefix is taken and no digits follow, so it fails.
  struct Row {
    const char16_t* text;
    int strToInt, ex, hex;
  } rows[] = {
      {u"1099", 1099, 1099, 1099},
      {u"4294967319", 23, 23, 23},  // wraps to 32 bits
      {u"2147483648", INT32_MIN, INT32_MIN, INT32_MIN},
      {u"+88987", 0, 88987, 88987},
      {u" 1999", 0, 1999, 1999},
      {u"\t7", 0, 7, 7},
      {u"-55", -55, -55, -55},
      {u"12abc", 12, 12, 12},
      {u"0x1A", 0, 0, 26},
      {u"-0x1A", 0, 0, 26},  // no sign for hexadecimal numbers
      {u"0XfF", 0, 0, 255},
      {u"0xFFFFFFFF", 0, 0, -1},
      {u"0x", 0, 0, kFails},
      {u"x", 0, kFails, kFails},
      {u"", 0, kFails, kFails},
      {u"- 5", 0, kFails, kFails},
  };
  for (const Row& r : rows) {
    std::u16string t(r.text);
    EXPECT_EQ(plat::StrToIntW(r.text), r.strToInt) << "row " << (&r - rows);
    // Both outputs start at the marker, so a failed parse must return false and also leave the
    // variable untouched. No row may have 77 as a real result.
    int ex = kFails, hex = kFails;
    EXPECT_EQ(plat::StrToIntExW(r.text, plat::kStifDefault, &ex), r.ex != kFails)
        << "row " << (&r - rows);
    EXPECT_EQ(plat::StrToIntExW(r.text, plat::kStifSupportHex, &hex), r.hex != kFails)
        << "row " << (&r - rows);
    EXPECT_EQ(ex, r.ex) << "row " << (&r - rows);
    EXPECT_EQ(hex, r.hex) << "row " << (&r - rows);
  }
}

TEST(IntegerParsing, Wtoi64) {
  // Overflow keeps the low 64 bits: 99999999999999999999 less five times 2^64 is
  // 7766279631452241919. Blanks, including the ideographic space, are skipped before the sign but
  // not after it.
  struct Row {
    const char16_t* text;
    int64_t value;
  } rows[] = {
      {u"9223372036854775807", INT64_MAX},
      {u"-9223372036854775808", INT64_MIN},
      {u"9223372036854775808", INT64_MIN},  // overflow wraps
      {u"-9223372036854775809", INT64_MAX},
      {u"99999999999999999999", 7766279631452241919},
      {u"123456789012", 123456789012},
      {u" \t+42x", 42},
      {u"\u3000"
       u"5",
       5},
      {u"- 5", 0},
      {u"0x10", 0},
      {u"", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(plat::wtoi64(r.text), r.value) << "row " << (&r - rows);
}

}  // namespace

}  // namespace ks

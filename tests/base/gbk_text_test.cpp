// The GBK character rule and the text operations built on it.
#include "base/gbk_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks {

namespace {

constexpr size_t npos = std::string_view::npos;

std::vector<std::string> charsOf(std::string_view s) {
  std::vector<std::string> out;
  for (std::string_view ch : ks::GbkChars(s)) out.emplace_back(ch);
  return out;
}

// The same walk over a NUL-terminated text, with the one-argument rule.
std::vector<std::string> charsOfTerminated(const char* p) {
  std::vector<std::string> out;
  while (*p) {
    size_t n = ks::gbk::charLength(p);
    out.emplace_back(p, n);
    p += n;
  }
  return out;
}

TEST(GbkRule, SplitsTextsIntoCharacters) {
  struct Row {
    const char* what;
    std::string text;
    std::vector<std::string> chars;
  } rows[] = {
      {"ASCII", "a\\|", {"a", "\\", "|"}},
      {"trail 5C", "\x81\x5C\x82\x5C", {"\x81\x5C", "\x82\x5C"}},  // 乗俓
      {"trail 7C", "\xD6\x7C|", {"\xD6\x7C", "|"}},                // 謡|
      {"lowest and highest pairs",
       "\x81\x40\xFE\x80\xFE\xFE",
       {"\x81\x40", "\xFE\x80", "\xFE\xFE"}},
      {"80 is a character of its own", "\x80\x5C\x80\x80", {"\x80", "\\", "\x80", "\x80"}},
      {"FF is a character of its own", "\xFF\x5C\xFF\x81\x40", {"\xFF", "\\", "\xFF", "\x81\x40"}},
      {"lead before an invalid trail",
       "\x81\x7F\x81\xFF\x81\x3F\x81\x22",
       {"\x81", "\x7F", "\x81", "\xFF", "\x81", "\x3F", "\x81", "\""}},
      {"lead at the end", "a\x81", {"a", "\x81"}},
      {"lead before NUL", std::string("\x81\0\x40", 3), {"\x81", std::string(1, '\0'), "\x40"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(charsOf(r.text), r.chars);
    // Up to its first NUL, a text steps the same way by the NUL-terminated rule.
    std::string terminated = r.text.c_str();
    EXPECT_EQ(charsOfTerminated(terminated.c_str()), charsOf(terminated));
  }
}

TEST(GbkText, FindMatchesOnlyAtCharacterStarts) {
  struct Row {
    std::string text;
    std::string needle;
    size_t from;
    size_t at;
  } rows[] = {
      {"\x81\x5C\\x", "\\", 0, 2},       // 乗's second byte is no backslash
      {"\xD6\x7C|", "|", 0, 2},          // nor 謡's a bar
      {"\x81\x5C\x5Cx", "\x5Cx", 0, 2},  // a longer needle, likewise
      {"\x81,", ",", 0, 1},              // a lone lead byte does not swallow the comma
      {"a,b,", ",", 2, 3},               // from a later character
      {"abc", "", 3, 3},                 // an empty needle is found where the search starts
      {"abc", "", 4, npos},
      {"ab", "abc", 0, npos},
      {"\x81\x5C\x82\x5C", "\x5C", 0, npos},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ks::gbkFind(r.text, r.needle, r.from), r.at) << r.text << " / " << r.needle;
  }
}

TEST(GbkText, FindLastCountsOnlySingleByteCharacters) {
  struct Row {
    std::string text;
    char c;
    size_t at;
  } rows[] = {
      {"C:\\in\\\x81\x5C\x82\x5C.wav", '\\', 5},  // C:\in\乗俓.wav: the folder ends at 5
      {"\x81\x5C\x82\x5C.wav", '\\', npos},
      {"\x80\\\xFF\\", '\\', 3},
      {"\x81\x40\x81", '\x81', 2},  // a lead byte counts only when it stands alone
      {"a.b.c", '.', 3},
      {"", '.', npos},
  };
  for (const Row& r : rows) EXPECT_EQ(ks::gbkFindLast(r.text, r.c), r.at) << r.text;
}

}  // namespace

}  // namespace ks

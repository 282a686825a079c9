// UTF-8 and host texts: round trips, the rule for what code page 936 lacks and its flag,
// empty and null texts, long texts, and the pieces concat joins.
#include "author/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "tests/author/author_test_support.h"

namespace ks {

namespace {

struct Pair {
  std::u8string_view utf8;
  std::string_view gbk;
};

TEST(AuthorUtf8, RoundTripsEveryTextGbkHolds) {
  const Pair pairs[] = {
      {u8"ping", "ping"},
      {u8"你的昵称：小明", KS_GBK("你的昵称：小明")},
      {u8"账号 10001\r\n收0条", KS_GBK("账号 10001\r\n收0条")},
      {u8"ＡＢＣ，。《》", KS_GBK("ＡＢＣ，。《》")},  // full width and punctuation
      {u8"é ü ā ǒ", KS_GBK("é ü ā ǒ")},                // the pinyin letters GBK holds
  };
  for (const Pair& p : pairs) {
    bool lossy = true;
    const HostText host = toHostText(p.utf8, &lossy);
    EXPECT_EQ(host.view(), p.gbk) << utf8(p.utf8);
    EXPECT_FALSE(lossy) << utf8(p.utf8);
    EXPECT_FALSE(host.lossy());
    lossy = true;
    EXPECT_EQ(toUtf8(host.c_str(), &lossy), utf8(p.utf8));
    EXPECT_FALSE(lossy);
  }
}

TEST(AuthorUtf8, WhatGbkLacksGoesAsQuestionMarksAndSaysSo) {
  // An emoji is two UTF-16 units, each without a code: "??".
  const HostText emoji = toHostText(u8"好😀x");
  EXPECT_EQ(emoji.view(), std::string(KS_GBK("好")) + "??x");
  EXPECT_TRUE(emoji.lossy());
  // A best fit: written as a character GBK has, and still reported.
  const HostText squared = toHostText(u8"x²");
  EXPECT_EQ(squared.view(), "x2");
  EXPECT_TRUE(squared.lossy());
  // Not UTF-8 at all: the replacement character, which GBK lacks as well.
  bool lossy = false;
  EXPECT_EQ(toHostText(std::string_view("a\xFFz"), &lossy).view(), "a?z");
  EXPECT_TRUE(lossy);
}

TEST(AuthorUtf8, BadHostBytesBecomeQuestionMarksAndSaySo) {
  bool lossy = false;
  // A lead byte whose second byte cannot follow it, and a lead byte cut off by the end.
  EXPECT_EQ(toUtf8(std::string_view("a\x81\x7Fz"), &lossy), "a?z");
  EXPECT_TRUE(lossy);
  lossy = false;
  EXPECT_EQ(toUtf8(std::string(KS_GBK("中")) + "\xD6", &lossy), utf8(u8"中?"));
  EXPECT_TRUE(lossy);
}

TEST(AuthorUtf8, NullAndEmptyTextsAreEmpty) {
  bool lossy = true;
  EXPECT_EQ(toUtf8(static_cast<const char*>(nullptr), &lossy), "");
  EXPECT_FALSE(lossy);
  EXPECT_EQ(toUtf8(std::string_view()), "");
  lossy = true;
  const HostText fromNull = toHostText(static_cast<const char*>(nullptr), &lossy);
  EXPECT_STREQ(fromNull.c_str(), "");
  EXPECT_FALSE(lossy);
  EXPECT_TRUE(toHostText(u8"").empty());
  EXPECT_EQ(takeUtf8(nullptr), "");
  EXPECT_EQ(Utf8View(static_cast<const char8_t*>(nullptr)).view(), "");
}

TEST(AuthorUtf8, LongTextsConvertWhole) {
  std::u8string big;
  std::string gbk;
  for (int i = 0; i < 100000; ++i) {
    big += u8"汉字a";
    gbk += KS_GBK("汉字a");
  }
  const HostText host = toHostText(big);
  ASSERT_EQ(host.size(), gbk.size());
  EXPECT_EQ(host.view(), gbk);
  EXPECT_EQ(toUtf8(host.view()), utf8(big));
}

TEST(AuthorUtf8, OwnedResultsOutliveTheirSource) {
  // takeUtf8 frees the plug-in text it is given; copyToHeap makes one the host may keep.
  EXPECT_EQ(takeUtf8(textCopy(KS_GBK("群"))), utf8(u8"群"));
  char* kept = toHostText(u8"回复").copyToHeap();
  EXPECT_STREQ(kept, KS_GBK("回复"));
  textFree(kept);
}

TEST(AuthorUtf8, ViewsTakeEveryKindOfText) {
  const std::string narrow = "abc";
  const std::u8string wide = u8"字";
  EXPECT_EQ(Utf8View("abc").view(), "abc");
  EXPECT_EQ(Utf8View(narrow).view(), "abc");
  EXPECT_EQ(Utf8View(std::string_view(narrow).substr(1)).view(), "bc");
  EXPECT_EQ(Utf8View(u8"字").view(), utf8(u8"字"));
  EXPECT_EQ(Utf8View(wide).size(), 3u);
  static_assert(Utf8View(u8"昵称").size() == 6, "usable in constant expressions");
}

TEST(AuthorUtf8, ConcatJoinsTextsAndNumbers) {
  const std::string name = utf8(u8"小明");
  EXPECT_EQ(concat(u8"昵称：", name, " (", int64_t{10001}, ")"), utf8(u8"昵称：小明 (10001)"));
  EXPECT_EQ(concat(std::numeric_limits<int64_t>::min(), uint64_t{18446744073709551615u}, -5),
            "-922337203685477580818446744073709551615-5");
  EXPECT_EQ(concat(), "");
}

// What the layer answers is written against as an author writes texts: plain and u8
// literals, std::string and std::string_view, on either side.
TEST(AuthorUtf8, AnsweredTextsCompareAndJoinAsWritten) {
  const Utf8Text text = toUtf8(KS_GBK("签到"));
  const std::string same = utf8(u8"签到");
  const std::u8string wide = u8"签到";
  struct Row {
    const char* what;
    bool equal;
    bool expected;
  };
  const Row rows[] = {
      {"u8 literal", text == u8"签到", true},
      {"u8 literal first", u8"签到" == text, true},
      {"another u8 literal", text == u8"签", false},
      {"u8 string", text == wide, true},
      {"u8 string view", text == std::u8string_view(wide).substr(3), false},
      {"plain literal", text == "\xE7\xAD\xBE\xE5\x88\xB0", true},
      {"std::string", text == same, true},
      {"std::string first", same == text, true},
      {"std::string_view", std::string_view(same) == text, true},
      {"u8 not equal", text != u8"签到", false},
  };
  for (const Row& r : rows) EXPECT_EQ(r.equal, r.expected) << r.what;

  // Joins keep the text's type, so a u8 literal can follow any of them.
  const Utf8Text joined = u8"今天" + text + "!" + u8"（" + Utf8Text(u8"好") + u8"）";
  EXPECT_EQ(joined, utf8(u8"今天签到!（好）"));
  const Utf8Text framed = "<" + text + u8">";
  EXPECT_EQ(framed, utf8(u8"<签到>"));
  Utf8Text grown = u8"a";
  grown += u8"字";
  grown += std::u8string_view(u8"b");
  grown += "c";
  EXPECT_EQ(grown, utf8(u8"a字bc"));
  // And it goes wherever a std::string or a view does.
  const std::string copy = text;
  const std::string_view view = text;
  EXPECT_EQ(copy, same);
  EXPECT_EQ(view, same);
  EXPECT_EQ(concat(text, u8"了"), u8"签到了");
}

}  // namespace

}  // namespace ks

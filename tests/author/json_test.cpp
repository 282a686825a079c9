// Reading JSON texts in UTF-8: whether a text parsed and why not, member names in order, a
// member by a name a path would split, values by path, what a missing member reads as, what
// GBK cannot hold, and a value that outlives the document it came from.
#include "author/json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/document.h"
#include "tests/author/author_test_support.h"

namespace ks {

namespace {

class AuthorJson : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { startJsonDocuments(); }
};

// The host's answer to 取框架QQ, with member names a path would read as more than a name.
constexpr char8_t kAccounts[] =
    u8R"({"QQlist":{"10002":{"收发信息":"甲"},"10001":{"收发信息":"乙"},)"
    u8R"("a.b":{"x":"点"},"账号[1]":{"x":"括"},"\\":{"x":"斜"}}})";

TEST_F(AuthorJson, SaysWhetherTheTextParsed) {
  struct Case {
    std::u8string_view text;
    ParseStatus status;
  };
  const Case cases[] = {
      {u8R"({"a":1})", kParseOk},
      {u8"[1, \"二\"]", kParseOk},
      {u8"", kParseNoText},
      {u8"not JSON", kParseBadValue},
      {u8R"({"a":1)", kParseUnclosed},
      {u8R"(["a)", kParseOpenQuote},
      {u8R"({"a":)", kParseBadValue},
  };
  for (const Case& c : cases) {
    const Utf8Json doc(c.text);
    EXPECT_EQ(doc.status(), c.status) << utf8(c.text);
    EXPECT_EQ(doc.ok(), c.status == kParseOk) << utf8(c.text);
  }
  // Nothing parsed: no text, no value.
  const Utf8Json none;
  EXPECT_EQ(none.status(), kParseNoText);
  EXPECT_FALSE(none.ok());
  EXPECT_FALSE(none.hasValue());
}

TEST_F(AuthorJson, MemberNamesInOrderAndMembersByName) {
  const Utf8Json doc(kAccounts);
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.memberNames("QQlist"),
            (std::vector<std::string>{"10002", "10001", "a.b", utf8(u8"账号[1]"), "\\"}));
  EXPECT_EQ(doc.memberNames(), std::vector<std::string>{"QQlist"});
  // By name, each as it is written; a path needs escapes for the same members.
  EXPECT_EQ(doc.member("QQlist", "10001").text(u8"收发信息"), utf8(u8"乙"));
  EXPECT_EQ(doc.member("QQlist", "a.b").text("x"), utf8(u8"点"));
  EXPECT_EQ(doc.member("QQlist", u8"账号[1]").text("x"), utf8(u8"括"));
  EXPECT_EQ(doc.member("QQlist", "\\").text("x"), utf8(u8"斜"));
  EXPECT_EQ(doc.text("QQlist.a.b.x"), "");
  EXPECT_EQ(doc.text(R"(QQlist.a\.b.x)"), utf8(u8"点"));
  EXPECT_EQ(doc.text(u8R"(QQlist.账号\[1\].x)"), utf8(u8"括"));
  // A member of a member, and a member at a path.
  EXPECT_EQ(doc.member({}, "QQlist").member("10002", u8"收发信息").text(), utf8(u8"甲"));
}

TEST_F(AuthorJson, ValuesByPath) {
  const Utf8Json doc(
      u8R"({"n":12.50,"i":-7,"s":" 3.5","t":true,"f":false,"z":null,"arr":[1,"二",{"k":"v"}],"o":{}})");
  ASSERT_TRUE(doc.ok());
  struct Case {
    const char* path;
    JsonKind kind;
    std::u8string_view text;
    double number;
    int64_t integer;
    int32_t count;
    bool boolean = false;
  };
  const Case cases[] = {
      {"", kJsonObject, u8"", 0, 0, 8},
      {"n", kJsonDouble, u8"12.50", 12.5, 12, 0, true},  // the number as it was written
      {"i", kJsonInt64, u8"-7", -7, -7, 0, true},        // a number other than 0 is true
      {"s", kJsonString, u8" 3.5", 3.5, 3, 0},           // a string read as a number
      {"t", kJsonBool, u8"true", 1, 1, 0, true},
      {"f", kJsonBool, u8"false", 0, 0, 0},
      {"z", kJsonNull, u8"", 0, 0, 0},
      {"arr", kJsonArray, u8"", 0, 0, 3},
      {"arr[1]", kJsonString, u8"二", 0, 0, 0},
      {"arr[2].k", kJsonString, u8"v", 0, 0, 0},
      {"o", kJsonObject, u8"", 0, 0, 0},
      {"nope", kJsonNoKind, u8"", 0, 0, 0},  // missing: false, as every reader's nothing
      {"arr[9]", kJsonNoKind, u8"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(doc.kind(c.path), c.kind) << c.path;
    EXPECT_EQ(doc.text(c.path), utf8(c.text)) << c.path;
    EXPECT_EQ(doc.number(c.path), c.number) << c.path;
    EXPECT_EQ(doc.integer(c.path), c.integer) << c.path;
    EXPECT_EQ(doc.count(c.path), c.count) << c.path;
    EXPECT_EQ(doc.boolean(c.path), c.boolean) << c.path;
  }
}

TEST_F(AuthorJson, AMissingMemberHasNoValueAndReadsAsNothing) {
  const Utf8Json doc(kAccounts);
  for (const Utf8JsonValue& missing :
       {doc.member("QQlist", "10003"), doc.member("nope", "10001"), doc.member("QQlist", ""),
        doc.member("QQlist", "10003").member({}, "x")}) {
    EXPECT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.kind(), kJsonNoKind);
    EXPECT_EQ(missing.text(u8"收发信息"), "");
    EXPECT_EQ(missing.number(), 0);
    EXPECT_EQ(missing.count(), 0);
    EXPECT_FALSE(missing.boolean());
    EXPECT_TRUE(missing.memberNames().empty());
  }
  // Names of what is no object: none.
  EXPECT_TRUE(doc.memberNames(u8"QQlist.10001.收发信息").empty());
}

TEST_F(AuthorJson, KeepsWhatGbkCannotHold) {
  // A host text would lose the emoji and the ² (author/utf8.h); the reader does not.
  ASSERT_TRUE(toHostText(u8"笑😀²").lossy());
  const Utf8Json doc(u8R"({"😀":"笑😀²","esc":"\ud83d\ude00","lone":"a\ud800b"})");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc.memberNames(), (std::vector<std::string>{utf8(u8"😀"), "esc", "lone"}));
  EXPECT_EQ(doc.member({}, u8"😀").text(), utf8(u8"笑😀²"));
  EXPECT_EQ(doc.text(u8"😀"), utf8(u8"笑😀²"));
  EXPECT_EQ(doc.text("esc"), utf8(u8"😀"));
  // What UTF-8 cannot carry reads as U+FFFD: a lone surrogate, and bytes that are not UTF-8.
  EXPECT_EQ(doc.text("lone"), utf8(u8"a\uFFFDb"));
  const Utf8Json bad(std::string_view("{\"a\":\"x\xFFy\"}"));
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(bad.text("a"), utf8(u8"x\uFFFDy"));
}

TEST_F(AuthorJson, ValuesKeepTheirDocument) {
  Utf8JsonValue account;
  Utf8JsonValue root;
  Utf8JsonValue member;  // of a document of which nothing else is kept
  {
    const Utf8Json doc(kAccounts);
    account = doc.member("QQlist", "10002");
    root = doc;
  }
  {
    const Utf8Json only(kAccounts);
    member = only.member("QQlist", "10002");
  }
  // Another tree of the same shape, where the freed one would have been.
  const Utf8Json other(
      u8R"({"QQlist":{"10002":{"收发信息":"丙"},"10001":{"收发信息":"丁"},)"
      u8R"("a.b":{"x":"点"},"账号[1]":{"x":"括"},"\\":{"x":"斜"}}})");
  EXPECT_EQ(member.text(u8"收发信息"), u8"甲");
  EXPECT_EQ(member.kind(), kJsonObject);
  EXPECT_EQ(account.text(u8"收发信息"), utf8(u8"甲"));
  EXPECT_EQ(root.member("QQlist", "10001").text(u8"收发信息"), utf8(u8"乙"));

  // A moved-from document has nothing; the one it went to has it all.
  Utf8Json from(kAccounts);
  const Utf8Json to(std::move(from));
  EXPECT_EQ(to.status(), kParseOk);
  EXPECT_EQ(to.memberNames("QQlist").size(), 5U);
  EXPECT_EQ(from.status(), kParseNoText);  // NOLINT(bugprone-use-after-move)
  EXPECT_FALSE(from.hasValue());
  EXPECT_EQ(from.text(u8"QQlist.10001.收发信息"), "");
}

}  // namespace

}  // namespace ks

// The manifest builder's methods, and the whole manifest text the handshake gives the host,
// read back with a JSON parser after conversion to UTF-8.
#include "host/manifest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/gbk_literal.h"
#include "devhost/text_convert.h"
#include "host/permissions.h"
#include "plugin/lifecycle.h"

namespace ks {

namespace {

using namespace devhost;

// A UTF-8 literal as a std::string (narrow literals in this file are GBK).
std::string u8s(const char8_t* s) {
  // char8_t is a type of its own, so the pointer needs a cast. The bytes are not converted, and
  // the copy ends at the first zero byte.
  return reinterpret_cast<const char*>(s);
}

// Owns one builder for a test.
struct Builder {
  // The builder is created with the object and ended through its own Destroy. A second builder
  // made by Copy is not covered, so a test that copies must destroy the copy itself.
  PluginManifest* m = createPluginManifest();
  ~Builder() { m->Destroy(); }
  std::string build() {
    // The text is copied into a std::string before the holder goes out of scope, so callers
    // compare values and never keep the built pointer.
    HeapText t(m->BuildManifest());
    return std::string(t.view());
  }
  // RequestPermission takes the address of a text pointer. Here that is the address of this
  // function's own parameter, which is valid only during the call.
  void request(int32_t index, const char* reason) { m->RequestPermission(index, &reason); }
  // The needapilist object's text.
  std::string requests() {
    std::string all = build();
    // The marker is 15 characters long, and the last 3 characters of the manifest close the list,
    // data and the root object. This relies on needapilist being the last member of data and data
    // the last of the manifest. An empty list gives "".
    size_t at = all.find("\"needapilist\":{");
    return all.substr(at + 15, all.size() - at - 15 - 3);
  }
};

// The table is read as plain pointers, by position, so moving a method breaks callers even when
// its name stays the same. The calls below go through slots 2, 8 to 18 and 22.
TEST(PluginManifest, MethodTableHoldsTwentyThreeSlotsInOrder) {
  Builder b;
  const void* const* slots = b.m->methods;
  // Slot 2 strips, 4 sets the name, 22 builds: calling through the raw slots reaches them.
  using Strip = void(KS_STDCALL*)(PluginManifest*, char**);
  using Build = char*(KS_STDCALL*)(PluginManifest*);
  // Stripping writes into the text, so it needs a writable heap copy and not a literal.
  char* name = textCopy("a/b");
  // reinterpret_cast may not drop const, so const_cast first turns the slot into a plain void
  // pointer.
  reinterpret_cast<Strip>(const_cast<void*>(slots[2]))(b.m, &name);
  EXPECT_STREQ(name, "ab");
  textFree(name);
  HeapText built(reinterpret_cast<Build>(const_cast<void*>(slots[22]))(b.m));
  EXPECT_EQ(built.view(), b.build());
  // Eleven entries match the eleven setter slots from 8 to 18.
  EXPECT_EQ(b.m->entryCount, 11);
  EXPECT_EQ(b.m->textCount, 3);
  EXPECT_EQ(b.m->permissionCount, kPermissionCount);
  // Slots 8 to 18 set the entry addresses, each under its own name; distinct values show a
  // setter that writes another entry's place.
  using Entry = void(KS_STDCALL*)(PluginManifest*, int32_t);
  const char* const entryNames[] = {"getticketaddres", "getvefcodeaddres", "useproaddres",
                                    "banproaddres",    "unitproaddres",    "setproaddres",
                                    "friendmsaddres",  "groupmsaddres",    "ChannelFunc",
                                    "eventmsaddres",   "PmDealFunc"};
  // Slot 8 gets 108, slot 9 gets 109 and so on up to 118, so each value names the slot that wrote
  // it.
  for (int slot = 8; slot <= 18; slot++)
    reinterpret_cast<Entry>(const_cast<void*>(slots[slot]))(b.m, 100 + slot);
  // A second call on slot 8 replaces its 108. The negative value must come out as signed decimal
  // text.
  reinterpret_cast<Entry>(const_cast<void*>(slots[8]))(b.m, -2147000000);
  const std::string withEntries = b.build();
  for (int slot = 8; slot <= 18; slot++) {
    const std::string value = slot == 8 ? "-2147000000" : std::to_string(100 + slot);
    // The opening quote and the closing comma fix both ends of the match, so 109 cannot match
    // inside a longer name or number.
    EXPECT_NE(withEntries.find("\"" + std::string(entryNames[slot - 8]) + "\":" + value + ","),
              std::string::npos)
        << "slot " << slot << ": " << withEntries;
  }
}

TEST(PluginManifest, StripNameChars) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Kestrune", "Kestrune"},
      {"a/b\\c:d*e?f\"g<h>i|j'k", "abcdefghijk"},
      {"two\r\nlines\n", "twolines"},
      {"//\\\\", ""},
      {"", ""},
      // A GBK character whose second byte is 5C or 7C is one character, not a \ or |.
      {"\x95\x5C\x95\x7C/", "\x95\x5C\x95\x7C"},
  };
  Builder b;
  for (const Case& c : cases) {
    char* text = textCopy(c.in);
    // The same pointer must come back, because the caller still owns the buffer and frees it below
    // through that pointer.
    char* const before = text;
    b.m->StripNameChars(&text);
    EXPECT_EQ(text, before) << "stripped in place";
    EXPECT_STREQ(text, c.out) << c.in;
    textFree(text);
  }
  // A null text behind a valid address is accepted and stays null.
  char* none = nullptr;
  b.m->StripNameChars(&none);
  EXPECT_EQ(none, nullptr);
}

// Four characters are escaped: backslash, quote, carriage return and line feed. The row with a
// backslash and a quote expects four characters. Escaping quotes first and backslashes in a second
// pass would double the backslash just added and give five.
TEST(PluginManifest, EscapeJsonText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"a\\b", "a\\\\b"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"\\\"", "\\\\\\\""},  // the backslash is escaped once, the quote once
      {"line\r\nnext", "line\\r\\nnext"},
      {"tab\there", "tab\there"},  // other control characters stay as they are
      {"\x95\x5C", "\x95\x5C"},
      {"", ""},
  };
  Builder b;
  for (const Case& c : cases) {
    // Unlike StripNameChars, this returns a new text and leaves its input alone, so literals can
    // be passed.
    HeapText t(b.m->EscapeJsonText(&c.in));
    EXPECT_STREQ(t.get(), c.out) << c.in;
  }
  // A null input gives an empty text, so the result can be used as a string without a null check.
  const char* none = nullptr;
  HeapText t(b.m->EscapeJsonText(&none));
  EXPECT_STREQ(t.get(), "");
}

// The name lives outside the builder: pluginName reads it without one, and each build picks up its
// current value. Tests that set it share that state.
TEST(PluginManifest, SetNameStripsTheCallersTextAndKeepsACopy) {
  Builder b;
  char* name = textCopy("Kes/tr\"une");
  b.m->SetName(&name);
  EXPECT_STREQ(name, "Kestrune");
  EXPECT_STREQ(pluginName(), "Kestrune");
  // A different address shows that the stored name is a separate copy, which is why the caller's
  // buffer can be freed on the next line while the name is still in use.
  EXPECT_NE(pluginName(), name);
  textFree(name);
  EXPECT_NE(b.build().find("\"appname\":\"Kestrune\""), std::string::npos);
  // After the release the name reads as "" and not as null, and the living builder writes an empty
  // appname. It also keeps the name from reaching later tests.
  releasePluginName();
  EXPECT_STREQ(pluginName(), "");
  EXPECT_NE(b.build().find("\"appname\":\"\""), std::string::npos);
}

// The description is set before the version, yet appv comes first in the text: the member order is
// fixed and does not follow the calls.
TEST(PluginManifest, TextSettingsAreEscaped) {
  Builder b;
  const char* author = "A \"B\"";
  const char* description = "first\r\nsecond";
  const char* version = "1.0";
  b.m->SetAuthor(&author);
  b.m->SetDescription(&description);
  b.m->SetVersion(&version);
  std::string m = b.build();
  EXPECT_NE(
      m.find(",\"author\":\"A \\\"B\\\"\",\"appv\":\"1.0\",\"describe\":\"first\\r\\nsecond\","),
      std::string::npos)
      << m;
}

// Indexes run from 1 to kPermissionCount, and others are ignored without an error. Blanks and
// ideographic spaces (A1 A1) go from both ends but stay inside the text, and a reason left empty
// drops the whole request. Trimming must work on whole characters: in B0 A1 A1 A1, removing single
// A1 bytes would cut the first character in half.
TEST(PluginManifest, RequestPermissionTrimsAndIgnores) {
  struct Case {
    int32_t index;
    const char* reason;
    const char* entry;  // "" when the request is ignored
  } cases[] = {
      {1, "why", KS_GBK("\"输出日志\":{\"desc\":\"why\"}")},
      {3, "  padded  ", KS_GBK("\"发送群消息\":{\"desc\":\"padded\"}")},
      {3,
       "\xA1\xA1"
       "wide\xA1\xA1 ",
       KS_GBK("\"发送群消息\":{\"desc\":\"wide\"}")},
      {3, "in\xA1\xA1side", KS_GBK("\"发送群消息\":{\"desc\":\"in　side\"}")},
      // 啊 (B0 A1) followed by an ideographic space: only the space goes.
      {3, "\xB0\xA1\xA1\xA1", KS_GBK("\"发送群消息\":{\"desc\":\"啊\"}")},
      {1, "say \"yes\"", KS_GBK("\"输出日志\":{\"desc\":\"say \\\"yes\\\"\"}")},
      {kPermissionCount, "last", KS_GBK("\"上传QQ封面\":{\"desc\":\"last\"}")},
      {1, "   ", ""},
      {1, "\xA1\xA1 \xA1\xA1", ""},
      {1, "", ""},
      {0, "why", ""},
      {-1, "why", ""},
      {kPermissionCount + 1, "why", ""},
  };
  for (const Case& c : cases) {
    // Requests add up in a builder, so each row needs a fresh one.
    Builder b;
    b.request(c.index, c.reason);
    EXPECT_EQ(b.requests(), c.entry) << c.index << " " << c.reason;
  }
}

TEST(PluginManifest, RequestsKeepTheirOrderAndRepeat) {
  Builder b;
  const int32_t pair[] = {53, 52, 53};
  const char* reason = "r";
  // One reason serves all three indexes. The list follows the order of the array, and the second
  // 53 is written again, not merged with the first.
  b.m->RequestPermissions(pair, 3, &reason);
  EXPECT_EQ(b.requests(),
            KS_GBK("\"上报当前位置\":{\"desc\":\"r\"},\"设置位置共享\":{\"desc\":\"r\"},"
                   "\"上报当前位置\":{\"desc\":\"r\"}"));
}

TEST(PluginManifest, NoRequestsGiveAnEmptyList) {
  Builder b;
  std::string m = b.build();
  // Entry addresses that were never set are written as 0, and the empty list still appears as an
  // object.
  EXPECT_TRUE(m.ends_with(",\"PmDealFunc\":0,\"data\":{\"needapilist\":{}}}")) << m;
  EXPECT_NE(m.find("\"PmDealFunc\":0,"), std::string::npos);
}

// Building must not change the builder, so two builds in a row give the same text, and a copy
// carries over the requests and entry addresses.
TEST(PluginManifest, BuildsAreRepeatableAndCopiesEqual) {
  Builder b;
  const char* reason = "all";
  b.m->RequestAllPermissions(&reason);
  b.m->SetEventEntry(-123);
  std::string first = b.build();
  EXPECT_EQ(b.build(), first);
  PluginManifest* copy = b.m->Copy();
  HeapText copied(copy->BuildManifest());
  // The copy is destroyed before its text is compared, which shows that a built text does not
  // depend on its builder staying alive.
  copy->Destroy();
  EXPECT_EQ(copied.view(), first);
  EXPECT_NE(first.find("\"eventmsaddres\":-123,"), std::string::npos);
}

TEST(PermissionNames, TableIsCompleteAndDistinct) {
  EXPECT_EQ(permissionName(0), nullptr);
  EXPECT_EQ(permissionName(kPermissionCount + 1), nullptr);
  struct Known {
    int32_t index;
    const char* name;
  } known[] = {{1, KS_GBK("输出日志")},
               {3, KS_GBK("发送群消息")},
               {25, KS_GBK("取框架QQ")},
               {52, KS_GBK("设置位置共享")},
               {53, KS_GBK("上报当前位置")},
               {100, KS_GBK("发送输入状态")},
               {200, KS_GBK("讨论组文件转发至好友")},
               {240, KS_GBK("上传频道图片")},
               {300, KS_GBK("频道EmojiId转Emoji")},
               {371, KS_GBK("删除说说")},
               {372, KS_GBK("上传QQ封面")}};  // the list's length, stated here alone
  for (const Known& k : known) EXPECT_STREQ(permissionName(k.index), k.name) << k.index;
  std::set<std::string> names;
  for (int32_t i = 1; i <= kPermissionCount; i++) {
    ASSERT_NE(permissionName(i), nullptr);
    EXPECT_GT(strlen(permissionName(i)), 0u);
    names.insert(permissionName(i));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kPermissionCount));
}

// ---- the manifest of the handshake -----------------------------------------------------

// Every member of a JSON text in document order, duplicates kept: (path, value) with the
// path joined by '.', strings as their UTF-8 value, numbers as decimal text.
struct Member {
  std::string path;
  std::string value;
  // The value alone cannot tell the text "0" from the number 0, so the kind is kept beside it.
  bool isString;
};

// A parsed nlohmann::json object would sort its keys and keep one value per key, losing the order
// and the repeated permission names. The event interface reports each member as it is read. A
// handler that returns false stops the parse, which makes sax_parse return false.
class MemberList : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<Member> members;
  std::vector<std::string> objectKinds;  // "object" for every object start, in order

  bool null() override { return add("null", false); }
  bool boolean(bool v) override { return add(v ? "true" : "false", false); }
  bool number_integer(number_integer_t v) override { return add(std::to_string(v), false); }
  bool number_unsigned(number_unsigned_t v) override { return add(std::to_string(v), false); }
  bool number_float(number_float_t, const string_t& s) override { return add(s, false); }
  bool string(string_t& v) override { return add(v, true); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override {
    // An object goes on the path under the key read just before it. The root has no key, so its
    // entry is the empty string.
    path_.push_back(pending_);
    return true;
  }
  bool key(string_t& k) override {
    pending_ = k;
    return true;
  }
  bool end_object() override {
    path_.pop_back();
    return true;
  }
  // Array items have no key and would get a wrong path, so a manifest with an array fails the
  // parse.
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool add(const std::string& v, bool isString) {
    std::string p;
    // The loop starts at 1 to skip the root's empty entry. For a reason text the path holds "",
    // data, needapilist and the permission name, and the pending key is desc, which gives
    // data.needapilist.NAME.desc.
    for (size_t i = 1; i < path_.size(); i++) p += path_[i] + ".";
    members.push_back({p + pending_, v, isString});
    return true;
  }
  std::vector<std::string> path_;
  std::string pending_;
};

class HandshakeManifest : public ::testing::Test {
 protected:
  void SetUp() override {
    pluginLoad();
    // Distinct addresses in the list's order (host/exports.h), one of them negative as an
    // address above 2 GiB reads; those of the exports whose entry stays 0 must not show.
    const EntryPoints entries = {
        {91, 1001, 1002, 1003, 1004, 1005, 1006, 1007, -2147000000, 92, 93, 94}};
    gbk_ = pluginInitialize("{}", "key", entries);
    utf8_ = gbkToUtf8(gbk_);
    ASSERT_TRUE(nlohmann::json::sax_parse(utf8_, &list_)) << utf8_;
  }
  void TearDown() override { pluginUnload(); }

  std::string gbk_;
  std::string utf8_;
  MemberList list_;
};

TEST_F(HandshakeManifest, IsOneJsonObjectWithoutWhitespace) {
  EXPECT_EQ(gbk_.front(), '{');
  EXPECT_EQ(gbk_.back(), '}');
  // Outside the strings there is no blank at all.
  bool inString = false;
  for (size_t i = 0; i < gbk_.size(); i++) {
    unsigned char c = static_cast<unsigned char>(gbk_[i]);
    // The lead byte is tested before the backslash because the second byte of a GBK character can
    // be 5C. Taken for an escape, it would swallow the closing quote and turn the rest of the scan
    // inside out.
    if (inString && c >= 0x81) {
      i++;  // a double-byte character
    } else if (inString && c == '\\') {
      // Skipping the escaped character keeps an escaped quote from ending the string.
      i++;
    } else if (c == '"') {
      inString = !inString;
    } else if (!inString) {
      EXPECT_TRUE(c != ' ' && c != '\t' && c != '\r' && c != '\n') << "blank at " << i;
    }
  }
  EXPECT_EQ(gbk_.find("\\u"), std::string::npos) << "names are GBK text, not escapes";
  // The GBK text itself holds the names' GBK bytes.
  EXPECT_NE(gbk_.find(KS_GBK("\"输出日志\":{\"desc\":\"这是申请单个权限的例子\"}")),
            std::string::npos);
}

TEST_F(HandshakeManifest, TopMembersInOrder) {
  // The eight addresses passed in SetUp fill the members from useproaddres to eventmsaddres. The
  // two ticket and code entries and PmDealFunc are not among them and stay 0.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"sdkv", "5.1.7"},
      {"appname", "Kestrune"},
      {"author", u8s(u8"" KS_TEST_AUTHOR)},
      {"appv", "1.0"},
      {"describe", u8s(u8"" KS_TEST_DESCRIPTION)},
      {"getticketaddres", "0"},
      {"getvefcodeaddres", "0"},
      {"useproaddres", "1001"},
      {"banproaddres", "1002"},
      {"unitproaddres", "1003"},
      {"setproaddres", "1004"},
      {"friendmsaddres", "1005"},
      {"groupmsaddres", "1006"},
      {"ChannelFunc", "1007"},
      {"eventmsaddres", "-2147000000"},
      {"PmDealFunc", "0"},
  };
  ASSERT_GE(list_.members.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(list_.members[i].path, expected[i].first) << i;
    EXPECT_EQ(list_.members[i].value, expected[i].second) << expected[i].first;
    // The first five members are strings and the eleven entry addresses are numbers.
    EXPECT_EQ(list_.members[i].isString, i < 5) << expected[i].first;
  }
  // The description's line break reaches the host as the two escapes \r\n.
  if (std::string(KS_TEST_DESCRIPTION).find("\r\n") != std::string::npos) {
    // The raw text is searched because the parsed value already holds real line break characters.
    EXPECT_NE(utf8_.find("\\r\\n"), std::string::npos);
  }
  EXPECT_STREQ(pluginName(), "Kestrune");
}

TEST_F(HandshakeManifest, PermissionEntries) {
  std::vector<Member> entries(list_.members.begin() + 16, list_.members.end());
  ASSERT_EQ(entries.size(), 375u);
  auto expectEntry = [&](size_t i, const std::string& nameGbk, const char8_t* reason) {
    EXPECT_EQ(entries[i].path, "data.needapilist." + gbkToUtf8(nameGbk) + ".desc") << i;
    EXPECT_EQ(entries[i].value, u8s(reason)) << i;
    EXPECT_TRUE(entries[i].isString);
  };
  expectEntry(0, KS_GBK("输出日志"), u8"这是申请单个权限的例子");
  expectEntry(1, KS_GBK("设置位置共享"), u8"这是申请多个权限的例子");
  expectEntry(2, KS_GBK("上报当前位置"), u8"这是申请多个权限的例子");
  static const char8_t listed[] =
#include "permission_names.inc"
      ;
  std::istringstream in(std::string(reinterpret_cast<const char*>(listed)));
  size_t i = 3;
  for (std::string name; std::getline(in, name); i++) {
    ASSERT_LT(i, entries.size()) << name;
    EXPECT_EQ(entries[i].path, "data.needapilist." + name + ".desc") << i;
    EXPECT_EQ(entries[i].value, u8s(u8"这是申请所有权限的例子")) << i;
    EXPECT_TRUE(entries[i].isString);
  }
  EXPECT_EQ(i, entries.size()) << "one entry for each listed name";
}

}  // namespace

}  // namespace ks

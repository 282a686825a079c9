// The command table: exact and prefix matches with their arguments, no match, commands
// sharing a prefix, dispatch of a host record with its reply, and the permission list made
// from the commands' needs.
#include "author/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/gbk_literal.h"
#include "host/permissions_by_name.h"
#include "plugin/lifecycle.h"
#include "tests/author/author_test_support.h"

namespace ks {

namespace {

void none(const GroupMessage&, std::string_view) {}

constexpr Command kTable[] = {
    {.text = "ping", .run = &none, .needs = {{3, KS_GBK("回复")}}},
    {.text = u8"查", .match = Match::kPrefix, .run = &none, .needs = {{3, KS_GBK("另一个理由")}}},
    {.text = u8"查昵称",
     .match = Match::kPrefix,
     .run = &none,
     .needs = {{20, KS_GBK("查昵称")}, {3, KS_GBK("第三个")}}},
    {.text = "echo", .match = Match::kPrefix, .run = &none},
    {.text = "echo", .run = &none, .needs = {{1, KS_GBK("日志")}}},  // never chosen: listed later
};

struct Case {
  std::u8string_view text;
  int command;  // index in kTable, -1 for none
  std::u8string_view argument;
};

TEST(AuthorCommands, TheLongestMatchWinsAndThenTheFirstListed) {
  const Case cases[] = {
      {u8"ping", 0, u8""},
      {u8"ping ", -1, u8""},  // exact means exact
      {u8"pin", -1, u8""},
      {u8"hello", -1, u8""},
      {u8"", -1, u8""},
      {u8"查 10001", 1, u8"10001"},
      {u8"查", 1, u8""},
      {u8"查昵称 10001", 2, u8"10001"},              // sharing 查: the longer text wins
      {u8"查昵称\u3000 10001\t\r\n", 2, u8"10001"},  // blanks, the ideographic space too
      {u8"查 10001 \u3000", 1, u8"10001"},           // it goes at the end as at the start
      {u8"查昵称10001 x", 2, u8"10001 x"},
      {u8"echo", 3, u8""},  // exact and prefix of the same length: the first listed
      {u8"echo  a b ", 3, u8"a b"},
  };
  for (const Case& c : cases) {
    const std::string text = utf8(c.text);  // the argument points into it
    std::string_view argument = "unset";
    const Command* found = findCommand(kTable, text, &argument);
    if (c.command < 0) {
      EXPECT_EQ(found, nullptr) << utf8(c.text);
    } else {
      EXPECT_EQ(found, &kTable[c.command]) << utf8(c.text);
      EXPECT_EQ(argument, utf8(c.argument)) << utf8(c.text);
    }
  }
}

struct Seen {
  std::string command;
  std::string argument;
  int64_t sender = 0;
};
std::vector<Seen> gSeen;

void hello(const GroupMessage& m, std::string_view arg) {
  gSeen.push_back({"hello", std::string(arg), m.sender()});
  m.reply(u8"你好，", arg);
}
void lookUp(const GroupMessage& m, std::string_view arg) {
  gSeen.push_back({"lookUp", std::string(arg), m.sender()});
}

constexpr Command kDispatched[] = {
    {.text = u8"你好", .match = Match::kPrefix, .run = &hello, .needs = {{3, KS_GBK("回复")}}},
    {.text = u8"查", .match = Match::kPrefix, .run = &lookUp},
};

TEST(AuthorCommands, GroupMessagesGoToTheirCommandAndEverythingAnswersZero) {
  RecordedHost host;
  devhost::RecordingStub* send = host.add(KS_GBK("发送群消息"), 7);
  send->captureTexts({5});
  gSeen.clear();
  int32_t (*onGroup)(const GroupMessageRecord*) = commandHandler<kDispatched>;

  GroupMessageRecord record{};
  record.fromAccount = 10002;
  record.selfAccount = 10001;
  record.groupNumber = 20001;
  char text[] = "\xC4\xE3\xBA\xC3 \xD0\xA1\xC3\xF7";  // "你好 小明" in GBK
  record.messageText = text;
  EXPECT_EQ(onGroup(&record), 0);
  char other[] = "\xB2\xE9";  // "查"
  record.messageText = other;
  EXPECT_EQ(onGroup(&record), 0);
  record.messageText = nullptr;  // no text: no command
  EXPECT_EQ(onGroup(&record), 0);
  char nothing[] = "ping";
  record.messageText = nothing;
  EXPECT_EQ(onGroup(&record), 0);

  ASSERT_EQ(gSeen.size(), 2u);
  EXPECT_EQ(gSeen[0].command, "hello");
  EXPECT_EQ(gSeen[0].argument, utf8(u8"小明"));
  EXPECT_EQ(gSeen[0].sender, 10002);
  EXPECT_EQ(gSeen[1].command, "lookUp");
  EXPECT_EQ(gSeen[1].argument, "");
  ASSERT_EQ(send->callCount(), 1);
  EXPECT_EQ(send->calls()[0].textAt(5), KS_GBK("你好，小明"));
}

constexpr Command kRepeated[] = {
    {.text = "a", .run = &none, .needs = {{20, u8"查昵称"}, {3, u8"回复"}, {20, u8"又一次"}}}};
constexpr Command kEverything[] = {
    {.text = "a", .run = &none, .needs = {{3, u8"回复"}}},
    {.text = "b", .run = &none, .needs = {{permission::kAll, u8"全部"}}}};
constexpr Command kNoNeeds[] = {{.text = "a", .run = &none}};

TEST(AuthorCommands, PermissionsComeFromTheNeedsOncePerFunction) {
  struct Asked {
    int32_t function;
    std::string_view reason;
  };
  const auto asks = [](const auto& requests) {
    std::vector<Asked> out;
    for (const PermissionRequest& r : requests) out.push_back({r.function, r.reason.bytes()});
    return out;
  };
  const auto expect = [](const std::vector<Asked>& got, const std::vector<Asked>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].function, want[i].function) << i;
      EXPECT_EQ(got[i].reason, want[i].reason) << i;
    }
  };
  // Across commands the first command's reason stays; 3, 20 and 1, each once.
  expect(asks(permissionsOf<kTable>()),
         {{3, KS_GBK("回复")}, {20, KS_GBK("查昵称")}, {1, KS_GBK("日志")}});
  // One command naming a function twice.
  expect(asks(permissionsOf<kRepeated>()), {{20, utf8(u8"查昵称")}, {3, utf8(u8"回复")}});
  // kAll (0) is a need like any other, not a slot left out.
  expect(asks(permissionsOf<kEverything>()), {{3, utf8(u8"回复")}, {0, utf8(u8"全部")}});
  static_assert(permissionsOf<kNoNeeds>().empty());
}

}  // namespace

}  // namespace ks

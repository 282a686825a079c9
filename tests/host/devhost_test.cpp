// The development host as a fake host: its record lines, its command-line texts, and the
// words its host functions and stubs receive from the plug-in's HostApi.
#include <gtest/gtest.h>

#include <string>

#include "api/host_api.h"
#include "devhost/host_side.h"
#include "devhost/record_line.h"
#include "devhost/text_convert.h"

namespace {

// Names and texts of the host are UTF-8 while plain literals here are GBK, so they are written as
// u8 literals. A std::string cannot be made from char8_t directly, hence the cast.
std::string u8s(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

TEST(DevhostRecordLine, FormatAndParseRoundTrip) {
  RecordedCall call;
  call.name = u8s(u8"发送群消息");
  call.words = {0x0804c1a0, 0x2711, 1, 0xffffffff, 0};
  call.texts = {{0, "key"}, {3, u8s(u8"tab\there\r\nback\\slash 中")}};
  std::string line = formatRecordLine(call);
  // Tabs part the name, the words in hex with 8 digits, and each index=text. A tab, CR, LF or
  // backslash inside a text is escaped, so one call stays on one line and its fields can be told
  // apart.
  EXPECT_EQ(line, u8s(u8"发送群消息\t0804c1a0 00002711 00000001 ffffffff 00000000\t0=key\t"
                      u8"3=tab\\there\\r\\nback\\\\slash 中"));
  RecordedCall back;
  ASSERT_TRUE(parseRecordLine(line + "\r\n", &back));
  EXPECT_EQ(back.name, call.name);
  EXPECT_EQ(back.words, call.words);
  EXPECT_EQ(back.texts, call.texts);
  // int64At joins a word with the next one, low half first: 0x2711 and 1 give 0x100002711. The low
  // half is not sign-extended, so 0xffffffff followed by 0 is 4294967295 and not -1.
  EXPECT_EQ(back.int64At(1), 0x100002711LL);
  EXPECT_EQ(back.int64At(3), 0xffffffffLL);
  EXPECT_EQ(back.textAt(2), "");

  EXPECT_FALSE(parseRecordLine("manifest: appname=Kestrune", &back));
  EXPECT_FALSE(parseRecordLine("name\t123", &back)) << "words have 8 digits";
  auto calls = parseRecordLines("plugin: x\n" + line + "\n_OnGroup: 0\n" + line + "\n");
  EXPECT_EQ(calls.size(), 2u);
}

TEST(DevhostText, CommandLineEscapes) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"plain", "plain"},
      {"a\\nb\\r\\tc", "a\nb\r\tc"},
      {"\\\\u4e2d", "\\u4e2d"},
      {"\\u4e2d\\u6587", u8s(u8"中文")},
      {"\\ud83d\\ude00", u8s(u8"😀")},
      {"\\u12", "\\u12"},
      {"end\\", "end\\"},
      {"\\x", "\\x"},
  };
  for (const Case& c : cases) EXPECT_EQ(unescapeArgument(c.in), c.out) << c.in;
  EXPECT_EQ(gbkToUtf8(utf8ToGbk(u8s(u8"收发信息"))), u8s(u8"收发信息"));
  EXPECT_EQ(utf8ToGbk(u8s(u8"收发信息")), "收发信息");  // this file's narrow literals are GBK
}

// The plug-in's HostApi pointed at the development host's table.
class DevhostAsHost : public ::testing::Test {
 protected:
  void SetUp() override { settings_.console = nullptr; }
  void TearDown() override { hostApi().SetKeyAndTable(nullptr, nullptr); }
  void start() {
    configureHost(settings_);
    table_ = apiTableText();
    hostApi().SetKeyAndTable(settings_.pluginKey.c_str(), table_.c_str());
  }
  const RecordedCall& lastCall() {
    static RecordedCall none;
    return hostCalls().empty() ? none : hostCalls().back();
  }

  HostSettings settings_;
  std::string table_;
};

// The road's argument kinds as they arrive: t as a pointer to the text, L as two words low
// first, b as one word 0 or 1, i as one word; the key first.
TEST_F(DevhostAsHost, OwnFunctionsReceiveTheWordsOfEachKind) {
  start();
  HeapText answer = hostApi().发送群消息(0x100002711LL, -2, "文本");
  const RecordedCall& c = lastCall();
  EXPECT_EQ(c.name, u8s(u8"发送群消息"));
  ASSERT_EQ(c.words.size(), 7u);
  EXPECT_EQ(c.textAt(0), settings_.pluginKey);
  EXPECT_EQ(c.words[1], 0x00002711u);
  EXPECT_EQ(c.words[2], 0x00000001u);
  EXPECT_EQ(c.words[3], 0xFFFFFFFEu);
  EXPECT_EQ(c.words[4], 0xFFFFFFFFu);
  EXPECT_EQ(c.textAt(5), u8s(u8"文本"));
  EXPECT_EQ(c.words[6], 0u) << "the flag left out goes as false";

  hostApi().发送群消息(1, 2, "", true);
  EXPECT_EQ(lastCall().words[6], 1u);
  EXPECT_NE(lastCall().words[5], 0u) << "an empty text goes as a pointer to an empty string";
  EXPECT_EQ(lastCall().textAt(5), "");

  hostApi().输出日志("log");
  ASSERT_EQ(lastCall().words.size(), 4u);
  EXPECT_EQ(lastCall().textAt(1), "log");
  EXPECT_EQ(lastCall().words[2], 0x008000u);
  EXPECT_EQ(lastCall().words[3], 0xFFFFFFu);

  EXPECT_EQ(std::string(hostApi().取插件文件名().get()), "Kestrune.dll");
  EXPECT_EQ(lastCall().words.size(), 1u);
  EXPECT_EQ(wrongKeyCount(), 0);
}

TEST_F(DevhostAsHost, AccountListAndConfiguredAnswers) {
  // 運 is DF 5C in GBK: its second byte is not a backslash to escape.
  settings_.accounts = {{10001, u8s(u8"1天0时0分0秒 x")}, {-7, "q\"uote"}, {8, u8s(u8"運\\\n")}};
  settings_.answers[u8s(u8"取插件文件名")] = u8s(u8"插件.dll");
  settings_.answers[u8s(u8"取插件数据目录")] = std::nullopt;
  start();
  EXPECT_EQ(std::string(hostApi().取框架QQ().get()),
            "{\"QQlist\":{\"10001\":{\"收发信息\":\"1天0时0分0秒 x\"},"
            "\"-7\":{\"收发信息\":\"q\\\"uote\"},"
            "\"8\":{\"收发信息\":\"運\\\\\\u000a\"}}}");
  EXPECT_EQ(std::string(hostApi().取插件文件名().get()), "插件.dll");
  EXPECT_EQ(std::string(hostApi().取插件数据目录().get()), "");
  EXPECT_EQ(hostCalls().size(), 3u);
}

TEST_F(DevhostAsHost, AbsentFunctionsAreNotInTheTable) {
  settings_.absent = {u8s(u8"取框架QQ")};
  start();
  EXPECT_EQ(hostApi().LookupAddress("取框架QQ"), 0);
  EXPECT_NE(hostApi().LookupAddress("发送群消息"), 0);
  EXPECT_EQ(hostApi().LookupAddress("置屏蔽好友"), 0) << "no stub unless asked for";
  hostApi().取框架QQ();
  EXPECT_TRUE(hostCalls().empty());
}

TEST_F(DevhostAsHost, StubsRecordTheirWordsAndAnswer) {
  settings_.stubs = {u8s(u8"置屏蔽好友"), u8s(u8"设置管理员")};
  settings_.answers[u8s(u8"置屏蔽好友")] = u8s(u8"好");
  settings_.answers[u8s(u8"设置管理员")] = "1";
  start();
  HeapText answer = hostApi().置屏蔽好友(5, 0x200000003LL, true);
  EXPECT_EQ(std::string(answer.get()), "好");
  const RecordedCall& c = lastCall();
  EXPECT_EQ(c.name, u8s(u8"置屏蔽好友"));
  EXPECT_EQ(c.words, (std::vector<uint32_t>{c.words[0], 5, 0, 3, 2, 1}));
  EXPECT_EQ(c.textAt(0), settings_.pluginKey);
  EXPECT_TRUE(hostApi().设置管理员(1, 2, 3, false));
  EXPECT_EQ(lastCall().words.size(), 8u);
  EXPECT_EQ(lastCall().words[7], 0u);
  EXPECT_EQ(wrongKeyCount(), 0);
}

TEST_F(DevhostAsHost, AllStubsTogether) {
  settings_.stubs = {"*"};
  start();
  EXPECT_NE(hostApi().LookupAddress("取好友在线状态"), 0);
  EXPECT_NE(hostApi().LookupAddress("发送群消息"), 0);
  hostApi().取好友在线状态(1, 2);
  ASSERT_EQ(hostCalls().size(), 1u);
  EXPECT_EQ(lastCall().words.size(), 5u);
}

}  // namespace

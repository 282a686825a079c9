// The development host as a fake host: its record lines, its command-line texts, the words
// its host functions and stubs receive from the plug-in's HostApi, and its scenario scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "devhost/crash_origin.h"
#include "devhost/data_folder.h"
#include "devhost/expectation.h"
#include "devhost/host_side.h"
#include "devhost/manifest_summary.h"
#include "devhost/moved_clock.h"
#include "devhost/pe_imports.h"
#include "devhost/record_line.h"
#include "devhost/script.h"
#include "devhost/text_convert.h"
#include "host/clock_link.h"

namespace ks {

namespace {

using namespace devhost;

std::string u8s(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

TEST(DevhostRecordLine, FormatAndParseRoundTrip) {
  RecordedCall call;
  call.name = u8s(u8"发送群消息");
  call.words = {0x0804c1a0, 0x2711, 1, 0xffffffff, 0};
  call.texts = {{0, "key"}, {3, u8s(u8"tab\there\r\nback\\slash 中")}};
  std::string line = formatRecordLine(call);
  EXPECT_EQ(line, u8s(u8"发送群消息\t0804c1a0 00002711 00000001 ffffffff 00000000\t0=key\t"
                      u8"3=tab\\there\\r\\nback\\\\slash 中"));
  RecordedCall back;
  ASSERT_TRUE(parseRecordLine(line + "\r\n", &back));
  EXPECT_EQ(back.name, call.name);
  EXPECT_EQ(back.words, call.words);
  EXPECT_EQ(back.texts, call.texts);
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
  EXPECT_EQ(utf8ToGbk(u8s(u8"收发信息")),
            KS_GBK("收发信息"));  // this file's narrow literals are GBK
}

// The one UTF-8 reader: a well-formed character whole, anything else one byte as itself.
TEST(DevhostText, Utf8CharactersAndMalformedBytes) {
  struct Case {
    std::string in;
    uint32_t codePoint;
    size_t length;
    bool whole;
  } cases[] = {
      {"A", 'A', 1, true},
      {u8s(u8"中"), 0x4E2D, 3, true},
      {u8s(u8"😀"), 0x1F600, 4, true},
      {"\xC2\x80", 0x80, 2, true},
      {"\xC1\xBF", 0xC1, 1, false},          // overlong two bytes
      {"\xE0\x9F\xBF", 0xE0, 1, false},      // overlong three bytes
      {"\xED\xA0\x80", 0xED, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", 0xF4, 1, false},  // beyond U+10FFFF
      {"\xE4\xB8", 0xE4, 1, false},          // cut off
      {"\xE4\x41\x41", 0xE4, 1, false},      // no continuation byte
      {"\x80", 0x80, 1, false},
  };
  for (const Case& c : cases) {
    size_t at = 0;
    uint32_t cp = 0;
    EXPECT_EQ(nextCodePoint(c.in, &at, &cp), c.whole) << c.in;
    EXPECT_EQ(cp, c.codePoint) << c.in;
    EXPECT_EQ(at, c.length) << c.in;
    EXPECT_EQ(isUtf8(c.in), c.whole) << c.in;
  }
}

// The plug-in's HostApi pointed at the development host's table.
class DevhostAsHost : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.console = nullptr;
    settings_.fileNameGbk = KS_GBK("自己.dll");
  }
  void TearDown() override { hostApi().SetKeyAndTable(nullptr, nullptr); }
  void start() {
    configureHost(settings_);
    table_ = hostTableText();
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
TEST_F(DevhostAsHost, AnsweredFunctionsReceiveTheWordsOfEachKind) {
  start();
  HeapText answer = hostApi().发送群消息(0x100002711LL, -2, KS_GBK("文本"));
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

  EXPECT_EQ(std::string(hostApi().取插件文件名().get()), settings_.fileNameGbk);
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
            KS_GBK("{\"QQlist\":{\"10001\":{\"收发信息\":\"1天0时0分0秒 x\"},"
                   "\"-7\":{\"收发信息\":\"q\\\"uote\"},"
                   "\"8\":{\"收发信息\":\"運\\\\\\u000a\"}}}"));
  EXPECT_EQ(std::string(hostApi().取插件文件名().get()), KS_GBK("插件.dll"));
  EXPECT_EQ(std::string(hostApi().取插件数据目录().get()), "");
  EXPECT_EQ(hostCalls().size(), 3u);
}

TEST_F(DevhostAsHost, AbsentFunctionsAreNotInTheTable) {
  settings_.absent = {u8s(u8"取框架QQ")};
  start();
  EXPECT_EQ(hostApi().LookupAddress(KS_GBK("取框架QQ")), 0);
  EXPECT_NE(hostApi().LookupAddress(KS_GBK("发送群消息")), 0);
  hostApi().取框架QQ();
  EXPECT_TRUE(hostCalls().empty());
}

// A function the host does not answer is watched: the call is recorded, the plug-in gets what
// an absent function gives, and the function is named once however often it is called.
TEST_F(DevhostAsHost, UnansweredFunctionsAreWatchedUnlessAbsent) {
  settings_.errors = nullptr;
  settings_.absent = {u8s(u8"设置管理员")};
  start();
  EXPECT_EQ(hostApi().LookupAddress(KS_GBK("设置管理员")), 0);
  EXPECT_EQ(std::string(hostApi().置屏蔽好友(5, 6, true).get()), "");
  hostApi().置屏蔽好友(7, 8, false);
  EXPECT_FALSE(hostApi().设置管理员(1, 2, 3, false));
  EXPECT_EQ(unansweredFunctions(), (std::vector<std::string>{u8s(u8"置屏蔽好友")}));
  EXPECT_EQ(unansweredCallCount(), 2);
  ASSERT_EQ(hostCalls().size(), 2u);
  EXPECT_EQ(hostCalls()[1].words, (std::vector<uint32_t>{hostCalls()[1].words[0], 7, 0, 8, 0, 0}));

  settings_.recordUnanswered = false;
  start();
  EXPECT_EQ(hostApi().LookupAddress(KS_GBK("置屏蔽好友")), 0);
}

TEST_F(DevhostAsHost, StubsRecordTheirWordsAndAnswer) {
  settings_.stubs = {u8s(u8"置屏蔽好友"), u8s(u8"设置管理员")};
  settings_.answers[u8s(u8"置屏蔽好友")] = u8s(u8"好");
  settings_.answers[u8s(u8"设置管理员")] = "1";
  start();
  HeapText answer = hostApi().置屏蔽好友(5, 0x200000003LL, true);
  EXPECT_EQ(std::string(answer.get()), KS_GBK("好"));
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
  EXPECT_NE(hostApi().LookupAddress(KS_GBK("取好友在线状态")), 0);
  EXPECT_NE(hostApi().LookupAddress(KS_GBK("发送群消息")), 0);
  hostApi().取好友在线状态(1, 2);
  ASSERT_EQ(hostCalls().size(), 1u);
  EXPECT_EQ(lastCall().words.size(), 5u);
}

// Everything written to f since it was opened.
std::string contentOf(FILE* f) {
  std::string out;
  fflush(f);
  rewind(f);
  char buf[512];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  return out;
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// A refused call is reported once per place it is made: each entry into the plug-in is a
// place of its own, even when two events read alike (two equal command-line events).
TEST_F(DevhostAsHost, RefusedCallsAreReportedOncePerPlace) {
  FILE* errors = tmpfile();
  ASSERT_NE(errors, nullptr);
  settings_.errors = errors;
  start();
  setRequestedPermissions({});
  const char* places[] = {"in _OnGroup, the event A", "in _OnGroup, the event B",
                          "in _OnGroup, the event A"};
  for (const char* place : places) {
    setCallSite(place);
    hostApi().输出日志("one");
    hostApi().输出日志("two");
    EXPECT_EQ(std::string(hostApi().发送好友消息(1, 2, "hi").get()), "");
  }
  const std::string out = contentOf(errors);
  fclose(errors);
  EXPECT_EQ(refusedCallCount(), 9);
  EXPECT_EQ(occurrences(out, "REFUSED: "), 6) << out;
  EXPECT_EQ(occurrences(out, u8s(u8"called 输出日志 in _OnGroup, the event A,")), 2) << out;
  EXPECT_EQ(occurrences(out, u8s(u8"called 输出日志 in _OnGroup, the event B,")), 1) << out;
  EXPECT_EQ(occurrences(out, u8s(u8"called 发送好友消息 in _OnGroup, the event B,")), 1) << out;
}

// The crash report names the nearest symbol as holding the address only when its extent is
// known to (a Linux dynamic symbol); an export found by its start alone (Windows) is the one
// the address lies after.
TEST(DevhostCrashOrigin, SymbolInOrAfter) {
  struct Case {
    const char* symbol;
    bool holds;
    const char* named;     // expected in the report
    const char* notNamed;  // must not be in it
  } cases[] = {
      {"_OnGroup", true, ", in _OnGroup+0x2a\n", "after the export"},
      {"_OnGroup", false, ", after the export _OnGroup (+0x2a)\n", ", in "},
      {"", false, "\n", "_OnGroup"},
      {"", true, "\n", ", in "},
  };
  for (const Case& c : cases) {
    plat::AddressOrigin o{};
    strcpy(o.module, "/p/x.dll");
    strcpy(o.symbol, c.symbol);
    o.offset = 0x1234;
    o.debugAddress = 0x10001234;
    o.symbolOffset = 0x2a;
    o.symbolHolds = c.holds;
    char buf[1024];
    const std::string report = describeCrashOrigin(o, buf, sizeof buf);
    EXPECT_NE(report.find(std::string("at x.dll+0x1234 (/p/x.dll)") + c.named), std::string::npos)
        << report;
    EXPECT_EQ(report.find(c.notNamed), std::string::npos) << report;
    EXPECT_NE(report.find("-f -C -e /p/x.dll 0x10001234\n"), std::string::npos) << report;
  }
}

// A manifest that is not JSON: the FAULT line names the key whose value the parser stopped
// in, with the objects around it, also after a nested object closed before it.
TEST(DevhostManifestFault, NamesTheKeyAtItsDepth) {
  struct Case {
    std::string manifest;  // GBK; \x81 alone is no GBK character and breaks the text
    const char* key;
  } cases[] = {
      {"{\"appname\":\"a\x81\"}", "appname"},
      {"{\"data\":{\"needapilist\":{\"x\":{\"desc\":\"ok\"}}},\"author\":\"\x81\"}", "author"},
      {"{\"data\":{\"needapilist\":{\"x\":{\"desc\":\"ok\"},\"y\":{\"desc\":\"\x81\"}}}}",
       "data.needapilist.y.desc"},
      {"{\"a\":{\"b\":{}},\"c\":{\"d\":1},\"e\":{\"f\":\"\x81\"}}", "e.f"},
  };
  for (const Case& c : cases) {
    ManifestSummary m;
    ASSERT_FALSE(m.read(c.manifest.c_str())) << c.manifest;
    const std::string fault = describeManifestFault(c.manifest, m.parsePosition());
    EXPECT_NE(fault.find(std::string("the text of \"") + c.key + "\" breaks it"), std::string::npos)
        << c.manifest << " -> " << fault;
  }
}

// ---- scenario scripts --------------------------------------------------------------------

using ks::devhost::Expectation;
using ks::devhost::ExpectationChecker;
using ks::devhost::Options;
using ks::devhost::ScriptWord;
using ks::devhost::ValuePattern;

TEST(DevhostScript, SplitsLinesIntoWords) {
  struct Case {
    std::string line;
    std::vector<std::string> words;  // ' before a word: written in quotes
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"# a comment", {}},
      {"group 1 2  3\tKestrune", {"group", "1", "2", "3", "Kestrune"}},
      {u8s(u8"account \"10001=3天 收12条\" # why"), {"account", u8s(u8"'10001=3天 收12条")}},
      {"key \"\"", {"key", "'"}},
      {"answer n={\"a\":1}", {"answer", "n={\"a\":1}"}},  // a quote inside a word is plain
      // \" gives the quote; the other escapes are left for the option that reads the text.
      {"x \"say \\\"hi\\\"\" \"\\\\\" \"\\u4e2d\\r\"",
       {"x", "'say \"hi\"", "'\\\\", "'\\u4e2d\\r"}},
      {"x a#b #c", {"x", "a#b"}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptWord> words;
    std::string error;
    ASSERT_TRUE(ks::devhost::splitScriptLine(c.line, &words, &error)) << c.line << ": " << error;
    std::vector<std::string> got;
    for (const ScriptWord& w : words) got.push_back((w.quoted ? "'" : "") + w.text);
    EXPECT_EQ(got, c.words) << c.line;
  }
  std::vector<ScriptWord> words;
  std::string error;
  EXPECT_FALSE(ks::devhost::splitScriptLine("key \"open", &words, &error));
  EXPECT_EQ(error, "the quote at column 5 is not closed");
  EXPECT_FALSE(ks::devhost::splitScriptLine("key \"a\"b", &words, &error));
  EXPECT_FALSE(ks::devhost::splitScriptLine("key \"a\\\"", &words, &error)) << "\\\" is no end";
}

TEST(DevhostScript, SetUpEventsAndExpectations) {
  Options o;
  std::string error;
  ASSERT_TRUE(ks::devhost::parseScript(
      u8s(u8"\xEF\xBB\xBF# set-up\r\nkey k\\u4e2d\r\naccount \"7=1秒 x\"\r\nabsent 取框架QQ\r\n"
          u8"\r\nwait 1\r\ngroup 7 7 9 \"a b\"\r\nexpect 发送群消息 7 9 /^a/ false\r\n"
          u8"expect-none *\nexpect-reply null\nexpect-manifest appname \"K K\"\n"
          u8"plugin-message \\u4e2d"),
      "s.scenario", &o, &error))
      << error;
  EXPECT_EQ(o.host.pluginKey, u8s(u8"k中"));
  ASSERT_EQ(o.host.accounts.size(), 1u);
  EXPECT_EQ(o.host.accounts[0].status, u8s(u8"1秒 x"));
  EXPECT_EQ(o.host.absent.count(u8s(u8"取框架QQ")), 1u);
  // A stub of a function the host answers itself is no mistake; one that cannot be a stub is.
  Options own;
  EXPECT_TRUE(ks::devhost::parseScript(u8s(u8"stub 输出日志"), "t", &own, &error)) << error;
  ASSERT_EQ(o.steps.size(), 7u);
  EXPECT_EQ(o.steps[1].kind, StepKind::kOnGroup);
  EXPECT_EQ(o.steps[1].args, (std::vector<std::string>{"7", "7", "9", "a b"}));
  EXPECT_EQ(o.steps[1].line, 7);
  const Expectation& call = *o.steps[2].expectation;
  EXPECT_EQ(call.kind, Expectation::Kind::kCall);
  EXPECT_EQ(call.values.size(), 4u);
  EXPECT_EQ(o.steps[2].source, u8s(u8"expect 发送群消息 7 9 /^a/ false"));
  EXPECT_EQ(o.steps[3].expectation->kind, Expectation::Kind::kNoCall);
  EXPECT_EQ(o.steps[4].expectation->values[0].kind, ValuePattern::Kind::kNull);
  EXPECT_EQ(o.steps[5].expectation->values[0].text, "K K");
  EXPECT_EQ(o.steps[6].args[0], u8s(u8"中"));

  struct Bad {
    const char8_t* script;
    const char8_t* error;
  } bad[] = {
      {u8"group 1 2 3", u8"t:1: group takes 4 argument(s)"},
      {u8"\n\nfly", u8"t:3: unknown command fly"},
      {u8"group 1 2 x Kestrune", u8"t:1: group: GROUP is not a number: x (GROUP is a whole"},
      {u8"group 1 2 99999999999999999999 K",
       u8"t:1: group: GROUP is out of range: 99999999999999999999 (GROUP is a whole number from "
       u8"-9223372036854775808 to 9223372036854775807)"},
      {u8"private -9223372036854775809 1 K", u8"t:1: private: FROM is out of range"},
      {u8"event 2147483648 x", u8"t:1: event: TYPE is out of range: 2147483648"},
      {u8"wait -1", u8"t:1: wait: SECONDS is out of range: -1 (SECONDS is a whole number from 0"},
      {u8"wait 1x", u8"t:1: wait: SECONDS is not a number: 1x"},
      {u8"start\nkey k",
       u8"t:2: set-up line key after the plug-in was started (set-up lines come before the first "
       u8"event)"},
      {u8"expect-reply 0\nstart", u8"t:2: start after the plug-in was started"},
      {u8"record f", u8"t:1: record is given on the command line, not in a script"},
      {u8"expect 发送群消", u8"t:1: no host function is named 发送群消; did you mean 发送群消息?"},
      {u8"expect 完全不同的名字", u8"t:1: no host function is named 完全不同的名字\n"},
      {u8"stub 置屏蔽好有",
       u8"t:1: stub: no host function is named 置屏蔽好有; did you mean 置屏蔽好友?"},
      {u8"answer 取框架Q=x",
       u8"t:1: answer: no host function is named 取框架Q; did you mean 取框架QQ?"},
      {u8"null-answer nothing", u8"t:1: null-answer: no host function is named nothing\n"},
      {u8"absent 输出日记",
       u8"t:1: absent: no host function is named 输出日记; did you mean 输出日志?"},
      {u8"stub 上传好友图片", u8"t:1: stub: 上传好友图片 cannot be a stub"},
      {u8"answer 设置管理员=99999999999",
       u8"t:1: answer: the answer of 设置管理员 is a whole number from 0 to 1, not 99999999999"},
      {u8"group 1 2 3 x\nexpect-crash\nexpect-reply 0",
       u8"t:3: nothing can follow expect-crash (line 2)"},
      {u8"group 1 2 3 x\nexpect-reply 0\nexpect-crash",
       u8"t:3: expect-crash must follow the event line that crashes the plug-in"},
      {u8"expect 取框架QQ x", u8"t:1: 取框架QQ takes 0 argument(s) after the key"},
      {u8"expect-none * x", u8"t:1: expect-none * takes no arguments"},
      {u8"expect-reply a b", u8"t:1: expect-reply takes 1 word(s) after it"},
      {u8"expect-reply /(/", u8"t:1: not a regular expression: /(/"},
      {u8"account x", u8"t:1: account: NUMBER is not a number: x"},
      {u8"account 18446744073709551616=s", u8"t:1: account: NUMBER is out of range"},
      {u8"key \xff", u8"t:1: the line is not UTF-8"},
      // The plug-in's life in order, and the clock's words.
      {u8"unload\ngroup 1 2 3 x",
       u8"t:2: group: the library is not loaded (line 1 unloaded it); load it again first"},
      {u8"stop\nunload\nstart", u8"t:3: start: the library is not loaded (line 2 unloaded it)"},
      {u8"reload\nload", u8"t:2: load: the library is loaded (unload it first)"},
      {u8"stop\nstart\nstart", u8"t:3: start after the plug-in was started (stop it first)"},
      {u8"advance 10x", u8"t:1: advance: not a duration: 10x (DURATION is NUMBER UNIT"},
      {u8"advance 30m1h", u8"t:1: advance: not a duration: 30m1h"},
      {u8"advance 0s", u8"t:1: advance: the duration 0s is no time"},
      {u8"advance 367d", u8"t:1: advance: the duration 367d is longer than 366d"},
      {u8"advance-to 24:00", u8"t:1: advance-to: not a time of day: 24:00 (HH:MM"},
      {u8"clock \"2027-02-29 09:00\"", u8"t:1: clock: not a local date and time: 2027-02-29"},
      {u8"call-timeout 0", u8"t:1: call-timeout: SECONDS is out of range: 0"},
  };
  for (const Bad& b : bad) {
    Options bo;
    const std::string want = u8s(b.error);
    EXPECT_FALSE(ks::devhost::parseScript(u8s(b.script), "t", &bo, &error)) << want;
    // A message ending in LF must be the whole message.
    if (want.ends_with('\n')) {
      EXPECT_EQ(error + "\n", want);
    } else {
      EXPECT_EQ(error.substr(0, want.size()), want);
    }
  }
}

// A restart within one run: start once stopped or loaded, the library's steps in order.
TEST(DevhostScript, ThePluginsLifeInOrder) {
  Options o;
  std::string error;
  ASSERT_TRUE(
      ks::devhost::parseScript("clock 2026-03-01T23:30\nstop\nadvance 1h30m\nstart\n"
                               "unload\nload\nstart\nreload\nadvance-to 08:00",
                               "t", &o, &error))
      << error;
  std::vector<StepKind> kinds;
  for (const Step& s : o.steps) kinds.push_back(s.kind);
  EXPECT_EQ(kinds,
            (std::vector<StepKind>{StepKind::kAppEnd, StepKind::kAdvance, StepKind::kAppStart,
                                   StepKind::kUnload, StepKind::kLoad, StepKind::kAppStart,
                                   StepKind::kReload, StepKind::kAdvanceTo}));
  EXPECT_EQ(dateTimeText(o.clockStartMs), "2026-03-01 23:30:00");
  // With no-start the plug-in is loaded but not started: start calls _AppStart.
  Options loaded;
  EXPECT_TRUE(ks::devhost::parseScript("no-start\nstart\nstart", "t", &loaded, &error)) << error;
}

// The moved clock's words and moves: durations, local date-times, the next time of day, the
// stops on the way.
TEST(DevhostClock, DurationsTimesAndStops) {
  struct Duration {
    const char* text;
    int64_t ms;  // 0: refused
  } durations[] = {
      {"10m", 10 * kMinuteMs},
      {"90s", 90 * kSecondMs},
      {"1h30m", 90 * kMinuteMs},
      {"1d2h3m4s", kDayMs + 2 * kHourMs + 3 * kMinuteMs + 4 * kSecondMs},
      {"366d", kLongestAdvanceMs},
      {"365d23h59m60s", kLongestAdvanceMs},
      {"367d", 0},
      {"99999999999999999999s", 0},
      {"0m0s", 0},
      {"1h1h", 0},
      {"10", 0},
      {"m", 0},
      {"1w", 0},
      {"", 0},
  };
  for (const Duration& d : durations) {
    int64_t ms = -1;
    std::string error;
    EXPECT_EQ(readDuration(d.text, &ms, &error), d.ms != 0) << d.text << ": " << error;
    if (d.ms != 0) {
      EXPECT_EQ(ms, d.ms) << d.text;
    }
  }
  struct DateTime {
    const char* text;
    const char* shown;  // null: refused
  } dates[] = {
      {"2026-01-05 09:00", "2026-01-05 09:00:00"},
      {"2028-02-29T23:59:59", "2028-02-29 23:59:59"},
      {"1970-01-01 00:00", "1970-01-01 00:00:00"},
      {"2027-02-29 09:00", nullptr},
      {"1969-12-31 23:59", nullptr},
      {"2026-1-05 09:00", nullptr},
      {"2026-01-05 24:00", nullptr},
      {"2026-01-05 09:00:", nullptr},
  };
  for (const DateTime& d : dates) {
    int64_t ms = 0;
    EXPECT_EQ(readDateTime(d.text, &ms), d.shown != nullptr) << d.text;
    if (d.shown != nullptr) {
      EXPECT_EQ(dateTimeText(ms), d.shown) << d.text;
    }
  }
  int64_t monday = 0;
  ASSERT_TRUE(readDateTime(kClockStartText, &monday));
  EXPECT_EQ(dateTimeText(monday + 1500), "2026-01-05 09:00:01.500");
  int64_t at = 0;
  std::string error;
  ASSERT_TRUE(readTimeOfDay("08:00", &at, &error));
  EXPECT_EQ(dateTimeText(nextTimeOfDay(monday, at)), "2026-01-06 08:00:00");
  ASSERT_TRUE(readTimeOfDay("09:00", &at, &error));
  EXPECT_EQ(dateTimeText(nextTimeOfDay(monday, at)), "2026-01-06 09:00:00") << "strictly after";
  ASSERT_TRUE(readTimeOfDay("23:59", &at, &error));
  EXPECT_EQ(dateTimeText(nextTimeOfDay(monday, at)), "2026-01-05 23:59:00");

  // Whole seconds up to an hour, whole minutes beyond, the end last.
  const int64_t start = monday + 500;
  EXPECT_EQ(clockStops(start, start + 3 * kSecondMs),
            (std::vector<int64_t>{monday + 1000, monday + 2000, monday + 3000, start + 3000}));
  std::vector<int64_t> hour = clockStops(monday, monday + kHourMs);
  EXPECT_EQ(hour.size(), 3600u);
  EXPECT_EQ(hour[0], monday + kSecondMs);
  std::vector<int64_t> longer = clockStops(monday, monday + kHourMs + kSecondMs);
  EXPECT_EQ(longer.size(), 61u);
  EXPECT_EQ(longer[0], monday + kMinuteMs);
  EXPECT_EQ(longer.back(), monday + kHourMs + kSecondMs);
  // Beyond 150 days, whole days: each midnight on the way from 09:00, then the end.
  std::vector<int64_t> year = clockStops(monday, monday + kLongestAdvanceMs);
  EXPECT_EQ(year.size(), 367u);
  EXPECT_EQ(dateTimeText(year[0]), "2026-01-06 00:00:00");
  EXPECT_TRUE(clockStops(monday, monday).empty());
}

// Runs in one process that name the same plug-in each get a folder of their own, made new.
TEST(DevhostDataFolder, OwnFoldersDoNotMeet) {
  std::string first, second, error;
  ASSERT_TRUE(makeDataFolder("", "same.dll", &first, &error)) << error;
  ASSERT_TRUE(makeDataFolder("", "same.dll", &second, &error)) << error;
  EXPECT_NE(first, second);
  EXPECT_EQ(second.substr(0, first.size() - 1), first.substr(0, first.size() - 1));
  EXPECT_TRUE(removeEmptyDataFolder(second)) << second;
  EXPECT_TRUE(removeEmptyDataFolder(first)) << first;
}

void KS_STDCALL settleForTest() {}

// The API table lists the clock link, whose routines read the moved clock and keep the
// settle routine.
TEST_F(DevhostAsHost, TheClockLinkInTheTable) {
  start();
  EXPECT_EQ(hostApi().LookupAddress(kClockLinkName), 0) << "only when offered";
  settings_.offerClock = true;
  start();
  const int32_t address = hostApi().LookupAddress(kClockLinkName);
  const auto* link = reinterpret_cast<const ClockLink*>(static_cast<uintptr_t>(address));
  ASSERT_EQ(link, clockLinkForPlugin());
  EXPECT_EQ(link->size, sizeof(ClockLink));
  resetClock(1000);
  EXPECT_EQ(link->localNowMs(), 1000);
  EXPECT_FALSE(clockMoved());
  setClock(61000);
  EXPECT_EQ(link->localNowMs(), 61000);
  EXPECT_TRUE(clockMoved());
  link->attachSettle(&settleForTest);
  EXPECT_EQ(attachedSettle(), &settleForTest);
  link->attachSettle(nullptr);
  EXPECT_EQ(attachedSettle(), nullptr);
  link->attachSettle(&settleForTest);
  dropSettle();
  EXPECT_EQ(attachedSettle(), nullptr);
}

// A small 32-bit DLL image: one section holding the import table, which names two libraries.
std::vector<unsigned char> dllImage() {
  std::vector<unsigned char> b(0x400, 0);
  auto put16 = [&b](size_t at, uint16_t v) { memcpy(&b[at], &v, 2); };
  auto put32 = [&b](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
  b[0] = 'M';
  b[1] = 'Z';
  put32(0x3C, 0x40);
  put32(0x40, 0x00004550);       // PE
  put16(0x44, kMachineI386);     // machine
  put16(0x46, 1);                // one section
  put16(0x54, 224);              // the optional header's size
  put16(0x56, 0x2102);           // a DLL
  put16(0x58, 0x10B);            // a 32-bit optional header
  put32(0x58 + 96 + 8, 0x1000);  // the import table's address
  const size_t section = 0x58 + 224;
  put32(section + 8, 0x200);         // its size in memory
  put32(section + 12, 0x1000);       // its address
  put32(section + 16, 0x200);        // its size in the file
  put32(section + 20, 0x200);        // where it lies in the file
  put32(0x200 + 12, 0x1100);         // first descriptor: the name at 0x1100
  put32(0x200 + 20 + 12, 0x1110);    // second descriptor: the name at 0x1110
  memcpy(&b[0x300], "gone.dll", 9);  // 0x1100 in the file
  memcpy(&b[0x310], "KERNEL32.dll", 13);
  return b;
}

TEST(DevhostPeImage, ImportTableAndBrokenImages) {
  std::vector<unsigned char> b = dllImage();
  PeImage image = readPeImage(b.data(), b.size());
  EXPECT_TRUE(image.isPe);
  EXPECT_TRUE(image.isDll);
  EXPECT_EQ(image.machine, kMachineI386);
  EXPECT_EQ(image.imports, (std::vector<std::string>{"gone.dll", "KERNEL32.dll"}));
  // Cut anywhere, the image is read as far as it goes and nothing is read past its end.
  for (size_t n = 0; n < b.size(); n += 7) {
    std::vector<unsigned char> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
    PeImage part = readPeImage(cut.data(), cut.size());
    EXPECT_LE(part.imports.size(), 2u) << n;
  }
  EXPECT_FALSE(readPeImage(reinterpret_cast<const unsigned char*>("\x7f"
                                                                  "ELF"),
                           4)
                   .isPe);
  b[0x3C] = 0xF0;  // the PE header's offset past the end
  EXPECT_FALSE(readPeImage(b.data(), b.size()).isPe);
}

TEST(DevhostExpectation, ValuePatterns) {
  struct Case {
    const char8_t* word;
    std::optional<std::string> value;
    bool matches;
  } cases[] = {
      {u8"abc", "abc", true},
      {u8"abc", "abcd", false},
      {u8"abc", std::nullopt, false},
      {u8"", "", true},
      {u8"*", std::nullopt, true},
      {u8"*", "", true},
      {u8"null", std::nullopt, true},
      {u8"null", "null", false},
      {u8"/b/", "abc", true},
      {u8"/^b/", "abc", false},
      {u8"/b/", std::nullopt, false},
      {u8"/^账号：1\r\n[0-9]+秒$/", u8s(u8"账号：1\r\n59秒"), true},
      {u8"/^[天时]$/", u8s(u8"时"), true},  // a class of characters, not of bytes
      {u8"/^.{2}$/", u8s(u8"中文"), true},
  };
  for (const Case& c : cases) {
    ValuePattern p;
    std::string error;
    ASSERT_TRUE(ValuePattern::fromWord(u8s(c.word), &p, &error)) << error;
    EXPECT_EQ(p.matches(c.value), c.matches) << u8s(c.word);
  }
}

// Calls of 发送群消息 as the host records them.
RecordedCall sent(int64_t group, const std::string& text) {
  RecordedCall c;
  c.name = u8s(u8"发送群消息");
  c.words = {1, 10001, 0, static_cast<uint32_t>(group), 0, 2, 0};
  c.texts = {{0, "key"}, {5, text}};
  return c;
}

TEST(DevhostExpectation, EachCallMatchesOnceAndNoneLooksAtTheLastEvent) {
  auto expectation = [](const char8_t* line) {
    Options o;
    std::string error;
    EXPECT_TRUE(ks::devhost::parseScript(u8s(line), "t", &o, &error)) << error;
    return *o.steps.at(0).expectation;
  };
  auto noManifest = [](const std::string&) { return std::optional<std::string>(); };
  ExpectationChecker checker;
  std::vector<RecordedCall> calls = {sent(1, "a"), sent(2, "b")};
  std::string report;
  // Out of order, the matching call is found; each call is matched once.
  EXPECT_TRUE(
      checker.check(expectation(u8"expect 发送群消息 10001 2"), calls, noManifest, &report));
  EXPECT_TRUE(checker.check(expectation(u8"expect 发送群消息 * * a"), calls, noManifest, &report));
  EXPECT_FALSE(checker.check(expectation(u8"expect 发送群消息"), calls, noManifest, &report));
  EXPECT_EQ(report,
            u8s(u8"  expected: a call of 发送群消息\n  sent:     no further call of 发送群消息;"
                u8" since the last event: 发送群消息(10001, 1, \"a\", false), "
                u8"发送群消息(10001, 2, \"b\", false)\n"));
  // Matched calls do not count against expect-none; calls of earlier events do not either.
  EXPECT_TRUE(checker.check(expectation(u8"expect-none 发送群消息"), calls, noManifest, &report));
  calls.push_back(sent(3, "c\r\n\"d\""));
  EXPECT_FALSE(checker.check(expectation(u8"expect-none *"), calls, noManifest, &report));
  EXPECT_EQ(report, u8s(u8"  expected: no call of any host function since the last event\n"
                        u8"  sent:     发送群消息(10001, 3, \"c\\r\\n\\\"d\\\"\", false)\n"));
  checker.beginEvent(calls.size());
  EXPECT_TRUE(checker.check(expectation(u8"expect-none *"), calls, noManifest, &report));
  // The reply is the last event's; none before the first.
  EXPECT_FALSE(checker.check(expectation(u8"expect-reply *"), calls, noManifest, &report));
  EXPECT_EQ(report, "  expected: reply *\n  sent:     no reply yet\n");
  checker.setReply(std::nullopt);
  EXPECT_TRUE(checker.check(expectation(u8"expect-reply null"), calls, noManifest, &report));
  EXPECT_FALSE(
      checker.check(expectation(u8"expect-manifest appname *"), calls, noManifest, &report));
  EXPECT_EQ(report, "  expected: manifest appname *\n  sent:     manifest appname missing\n");
}

}  // namespace

}  // namespace ks

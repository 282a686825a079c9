// The status command against a fake host. "Now" is fixed relative to this test process's
// start, which is the host's start as the plug-in sees it.
#include "status/status_command.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "host/records.h"
#include "json/engine/json_heap.h"
#include "status/time_text.h"
#include "tests/status/fake_host.h"

namespace ks {

namespace {

// Date-time in days, the unit that runFor and reply work in. It is a plain global without a lock,
// so it must not change while ManyThreadsAtOnce has its threads running.
double gNow = 0;

void fixedClock(plat::SystemTime* st) {
  plat::VariantTimeToSystemTime(gNow, st);
}

// Copies the text into a string and then releases the block with textFree. The text must not be
// null, since std::string cannot be built from a null pointer.
std::string take(char* text) {
  std::string s(text);
  textFree(text);
  return s;
}

// Fixture that derives the expected host running time from the same start text the plug-in code
// offers. SetUp fixes the clock at that start plus a chosen span, so the replies can be compared
// as whole strings.
class StatusCommand : public ::testing::Test {
 protected:
  static constexpr int64_t kSelf = 10001;
  static constexpr int64_t kGroup = 555;

  void SetUp() override {
    createJsonHeap();  // the library's load-time set-up makes it in the host
    // The id 0 means this process. HeapText is a temporary that lives to the end of the statement,
    // so the pointer stays valid while it is parsed.
    start_ = startTextToDate(HeapText(processStartText(0)).get());
    // startTextToDate answers kMinDateTime for a text it cannot read. Stopping here keeps the
    // tests from measuring spans from the year 100.
    ASSERT_GT(start_, kMinDateTime);
    // 90061 = 86400 + 3600 + 60 + 1, so each of the four units appears once: 1天1时1分1秒.
    runFor(90061);
    setLocalClock(fixedClock);
  }
  // Puts the real clock back, so that a fixed time does not leak into later tests of the same
  // program.
  void TearDown() override { setLocalClock(nullptr); }

  // The host has been running for this many seconds.
  void runFor(int seconds) { gNow = start_ + seconds / 86400.0; }

  // The handler has to return 0 whether or not it answers, so the check sits here and covers the
  // ignored messages too. The worker threads of ManyThreadsAtOnce also call this.
  static void post(int64_t from, int64_t self, const char* text, int64_t group = kGroup) {
    GroupMessageRecord r{};
    r.fromAccount = from;
    r.selfAccount = self;
    r.groupNumber = group;
    r.messageText = text;
    EXPECT_EQ(handleGroupMessage(&r), 0);
  }

  // Builds the whole expected reply. It reads gNow when called, so it must run before the clock is
  // moved again. An empty time leaves its heading in place with an empty line below it.
  static std::string reply(const std::string& account, const std::string& hostTime,
                           const std::string& accountTime) {
    return KS_GBK("账号：") + account + KS_GBK("\r\n框架运行时间：\r\n") + hostTime +
           KS_GBK("\r\n本账号运行时间：\r\n") + accountTime + KS_GBK("\r\n当前时间：\r\n") +
           take(dateTimeText(gNow));
  }

  double start_ = 0;
};

TEST_F(StatusCommand, AnswersTheAccountThatPostedIt) {
  // Another account is listed first, so taking the first entry would show 9时. The expected 2天3时 is
  // the part of the value before its first space; the counts after it are dropped.
  fake_host::install(KS_GBK(
      R"({"ret":"ok","QQlist":{"20002":{"收发信息":"9时 x"},"10001":{"收发信息":"2天3时 收12 发3"}}})"));
  post(kSelf, kSelf, "Kestrune");
  EXPECT_EQ(fake_host::listCalls(), 1);
  const std::vector<SentMessage> sent = fake_host::sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].key, "test-key");
  EXPECT_EQ(sent[0].account, kSelf);
  EXPECT_EQ(sent[0].group, kGroup);
  EXPECT_EQ(sent[0].flag, 0);
  EXPECT_EQ(sent[0].text, reply("10001", KS_GBK("1天1时1分1秒"), KS_GBK("2天3时")));
}

TEST_F(StatusCommand, HostRunningTime) {
  fake_host::install(KS_GBK(R"({"QQlist":{"10001":{"收发信息":"1秒 x"}}})"));
  const struct {
    int seconds;
    const char* text;
  } rows[] = {
      {90061, KS_GBK("1天1时1分1秒")}, {3600, KS_GBK("1时")}, {75, KS_GBK("1分15秒")}, {0, ""}};
  for (const auto& r : rows) {
    runFor(r.seconds);
    // Installing again clears the recorded messages, which is why each row can expect exactly one.
    fake_host::install(KS_GBK(R"({"QQlist":{"10001":{"收发信息":"1秒 x"}}})"));
    post(kSelf, kSelf, "Kestrune");
    const std::vector<SentMessage> sent = fake_host::sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, reply("10001", r.text, KS_GBK("1秒"))) << r.seconds;
  }
}

// Each row breaks one condition: a different sender, extra spaces, another case, more text, an
// empty text or a null one. Zero list calls show that the message is rejected before the host is
// asked for its accounts.
TEST_F(StatusCommand, OnlyTheExactTextFromTheAccountItself) {
  const struct {
    int64_t from;
    const char* text;
  } rows[] = {{20002, "Kestrune"},  {kSelf, " Kestrune"}, {kSelf, "kestrune"},
              {kSelf, "Kestrune "}, {kSelf, "Kestrune!"}, {kSelf, "KestruneKestrune"},
              {kSelf, ""},          {kSelf, nullptr}};
  for (const auto& r : rows) {
    fake_host::install(KS_GBK(R"({"QQlist":{"10001":{"收发信息":"1秒 x"}}})"));
    post(r.from, kSelf, r.text);
    EXPECT_EQ(fake_host::listCalls(), 0) << (r.text ? r.text : "(null)");
    EXPECT_TRUE(fake_host::sent().empty()) << (r.text ? r.text : "(null)");
  }
}

TEST_F(StatusCommand, AccountNotListedSendsNothing) {
  fake_host::install(KS_GBK(R"({"QQlist":{"20002":{"收发信息":"1秒 x"}}})"));
  post(kSelf, kSelf, "Kestrune");
  // The list has been fetched once by now: the account is missed in the answer, not turned away
  // earlier.
  EXPECT_EQ(fake_host::listCalls(), 1);
  EXPECT_TRUE(fake_host::sent().empty());
}

// Each row: the host's answer, the account, and the account-time piece of every reply sent.
struct ListCase {
  const char* answer;
  int64_t self;
  // One entry for each expected reply, in order. {""} means one reply with an empty time, while {}
  // means that no reply is sent.
  std::vector<std::string> accountTimes;
  const char* accountLine = "10001";
};

TEST_F(StatusCommand, AccountLists) {
  // Names are compared by their number: "abc" counts as 0, so it matches account 0 but not kSelf.
  // 18446744073709561617 is 2^64 + 10001 and would match kSelf if the conversion wrapped around.
  // "1天" has no space after the time, so its time piece is empty.
  const ListCase rows[] = {
      // The name as listed is used for the path; the reply shows the number.
      {KS_GBK(R"({"QQlist":{"+10001":{"收发信息":"3时 x"}}})"), kSelf, {KS_GBK("3时")}},
      {KS_GBK(R"({"QQlist":{" 10001":{"收发信息":"3时 x"}}})"), kSelf, {KS_GBK("3时")}},
      {R"({"QQlist":{"10001":{}}})", kSelf, {""}},
      {KS_GBK(R"({"QQlist":{"10001":{"收发信息":""}}})"), kSelf, {""}},
      {KS_GBK(R"({"QQlist":{"10001":{"收发信息":"1天"}}})"), kSelf, {""}},
      {KS_GBK(R"({"QQlist":{"10001":{"收发信息":5}}})"), kSelf, {""}},
      {KS_GBK(R"({"QQlist":{"10001":{"收发信息":{"a":"1时 x"}}}})"), kSelf, {""}},
      {KS_GBK(R"({"QQlist":{"10001":"1时 x"}})"), kSelf, {""}},
      // Two names for one number: two replies, in list order.
      {KS_GBK(R"({"QQlist":{"10001":{"收发信息":"1时 a"},"010001":{"收发信息":"2时 b"}}})"),
       kSelf,
       {KS_GBK("1时"), KS_GBK("2时")}},
      // A name with path characters is looked up as it stands.
      {KS_GBK(R"({"QQlist":{"10001.5":{"收发信息":"1时 x"},"10001":{"5":{"收发信息":"9时 y"}}}})"),
       kSelf,
       {KS_GBK("1时"), ""}},
      {KS_GBK(R"({"QQlist":{"10001[0]":{"收发信息":"1时 x"}}})"), kSelf, {KS_GBK("1时")}},
      {KS_GBK(R"({"QQlist":{"-5":{"收发信息":"1秒 x"}}})"), -5, {KS_GBK("1秒")}, "-5"},
      {KS_GBK(R"({"QQlist":{"abc":{"收发信息":"1秒 x"}}})"), 0, {KS_GBK("1秒")}, "0"},
      // Nothing to answer.
      {KS_GBK(R"({"QQlist":{"abc":{"收发信息":"1秒 x"}}})"), kSelf, {}},
      {KS_GBK(R"({"QQlist":{"18446744073709561617":{"收发信息":"1秒 x"}}})"), kSelf, {}},
      {R"({"QQlist":{"99999999999999999999999999":{}}})", kSelf, {}},
      {R"({"QQlist":5})", kSelf, {}},
      {R"({"QQlist":"10001"})", kSelf, {}},
      {KS_GBK(R"({"QQlist":[{"收发信息":"1时 x"}]})"), kSelf, {}},
      {R"({"qqlist":{"10001":{}}})", kSelf, {}},
      {R"([{"QQlist":{"10001":{}}}])", kSelf, {}},
      {"not json at all", kSelf, {}},
      {KS_GBK("{\"QQlist\":{\"10001\":{\"收发信息\":\"1时 x\""), kSelf, {}},
      {"", kSelf, {}},
      {nullptr, kSelf, {}},
  };
  for (const ListCase& r : rows) {
    const char* what = r.answer ? r.answer : "(null answer)";
    fake_host::install(r.answer);
    post(r.self, r.self, "Kestrune");
    EXPECT_EQ(fake_host::listCalls(), 1) << what;
    const std::vector<SentMessage> sent = fake_host::sent();
    // Must stop the test on a mismatch, because the loop below indexes accountTimes by the
    // position in sent.
    ASSERT_EQ(sent.size(), r.accountTimes.size()) << what;
    for (size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].account, r.self) << what;
      EXPECT_EQ(sent[i].text, reply(r.accountLine, KS_GBK("1天1时1分1秒"), r.accountTimes[i]))
          << what;
    }
  }
}

// Each thread posts as its own account to its own group, and each account has its own time, so
// data mixed up between threads would show in the group or the text.
TEST_F(StatusCommand, ManyThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kPosts = 25;
  std::string list = R"({"QQlist":{)";
  for (int t = 0; t < kThreads; ++t) {
    if (t != 0) list += ',';
    list.append("\"").append(std::to_string(kSelf + t)).append(KS_GBK(R"(":{"收发信息":")"));
    // Thread 0 gets "10001":{"收发信息":"1时 x"}, thread 1 gets "10002" with 2时, and so on.
    list.append(std::to_string(t + 1)).append(KS_GBK("时 x\"}"));
  }
  list += "}}";
  // One message first, on this thread: the platform's code page tables are made on first
  // use, behind a function-local static whose guard helgrind cannot see.
  fake_host::install(list.c_str());
  post(kSelf, kSelf, "Kestrune");
  // Clears the warm-up message and its list call, so the totals below count only the threads' 8 *
  // 25 = 200 posts.
  fake_host::install(list.c_str());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop goes on changing it while the thread runs.
    threads.emplace_back([t] {
      for (int i = 0; i < kPosts; ++i) post(kSelf + t, kSelf + t, "Kestrune", 9000 + t);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(fake_host::listCalls(), kThreads * kPosts);
  const std::vector<SentMessage> sent = fake_host::sent();
  ASSERT_EQ(sent.size(), static_cast<size_t>(kThreads * kPosts));
  std::vector<int> perAccount(kThreads, 0);
  for (const SentMessage& m : sent) {
    const int t = static_cast<int>(m.account - kSelf);
    // Checked before t is used as an index into perAccount.
    ASSERT_TRUE(t >= 0 && t < kThreads) << m.account;
    ++perAccount[t];
    EXPECT_EQ(m.group, 9000 + t);
    EXPECT_EQ(m.text, reply(std::to_string(m.account), KS_GBK("1天1时1分1秒"),
                            std::to_string(t + 1) + KS_GBK("时")));
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(perAccount[t], kPosts) << t;
}

}  // namespace

}  // namespace ks

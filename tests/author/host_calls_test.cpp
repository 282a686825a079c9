// reply and callHost against the development host's recording stubs: the words and texts
// the host function receives, text answers in UTF-8, typed answers unchanged, left-out
// optional texts, a text variable both ways, and a function the host does not offer.
#include "author/host_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "author/events.h"
#include "base/gbk_literal.h"
#include "devhost/stub_table.h"
#include "tests/author/author_test_support.h"

namespace ks {

namespace {

using devhost::RecordingStub;

TEST(AuthorHostCalls, ReplySendsIntoTheMessagesGroupAsTheReceivingAccount) {
  RecordedHost host;
  RecordingStub* send = host.add(KS_GBK("发送群消息"), 7);  // key, L, L, t, b
  send->captureTexts({0, 5});
  send->answerText(KS_GBK("{\"retcode\":0,\"msg\":\"成功\"}"));

  alignas(8) GroupMessageRecord record{};
  record.fromAccount = 10002;
  record.selfAccount = 10001;
  record.groupNumber = 20001;
  const GroupMessage message(&record);
  EXPECT_EQ(message.reply(u8"你好，", message.sender()),
            utf8(u8"{\"retcode\":0,\"msg\":\"成功\"}"));

  ASSERT_EQ(send->callCount(), 1);
  const devhost::RecordedCall call = send->calls()[0];
  EXPECT_EQ(call.textAt(0), "KEY-1");
  EXPECT_EQ(call.wordPairAt(1), 10001u);
  EXPECT_EQ(call.wordPairAt(3), 20001u);
  EXPECT_EQ(call.textAt(5), KS_GBK("你好，10002"));
  EXPECT_EQ(call.words[6], 0u);  // the flag: false
}

TEST(AuthorHostCalls, TextArgumentsGoInGbkAndTextAnswersComeBackInUtf8) {
  RecordedHost host;
  RecordingStub* nick = host.add(KS_GBK("取昵称_从缓存"), 2);
  nick->captureTexts({1});
  nick->answerText(KS_GBK("小明"));
  EXPECT_EQ(callHost(&HostApi::取昵称_从缓存, std::to_string(10002)), utf8(u8"小明"));
  EXPECT_EQ(callHost(&HostApi::取昵称_从缓存, u8"一万"), utf8(u8"小明"));
  ASSERT_EQ(nick->callCount(), 2);
  EXPECT_EQ(nick->calls()[0].textAt(1), "10002");
  EXPECT_EQ(nick->calls()[1].textAt(1), KS_GBK("一万"));
}

TEST(AuthorHostCalls, OptionalTextsMayBeLeftOutAndTypedAnswersStay) {
  RecordedHost host;
  RecordingStub* sign = host.add(KS_GBK("修改个性签名"), 5);  // key, L, t, t?
  sign->captureTexts({3, 4});
  sign->answer(1);
  const bool changed = callHost(&HostApi::修改个性签名, int64_t{10001}, u8"签名");
  EXPECT_TRUE(changed);
  EXPECT_TRUE(callHost(&HostApi::修改个性签名, 10001, "a", u8"地点"));
  EXPECT_TRUE(callHost(&HostApi::修改个性签名, 10001, "b", omit));
  ASSERT_EQ(sign->callCount(), 3);
  EXPECT_EQ(sign->calls()[0].textAt(3), KS_GBK("签名"));
  EXPECT_EQ(sign->calls()[0].textAt(4), "");  // left out: the empty text
  EXPECT_EQ(sign->calls()[1].textAt(4), KS_GBK("地点"));
  EXPECT_EQ(sign->calls()[2].textAt(4), "");
}

TEST(AuthorHostCalls, TextVariablesGoInAndComeBackInUtf8) {
  RecordedHost host;
  RecordingStub* read = host.add(KS_GBK("提取图片文字"), 5);  // key, L, t, &t
  std::string before;
  read->onCall([&before](const uint32_t* words) {
    uint32_t held = 0;
    std::memcpy(&held, reinterpret_cast<const void*>(static_cast<uintptr_t>(words[4])), 4);
    before = devhost::rawTextAt(held);
    devhost::storeText(words[4], KS_GBK("图里的字"));
  });
  read->answer(1);
  std::string text = utf8(u8"旧的");
  EXPECT_TRUE(callHost(&HostApi::提取图片文字, 10001, "url", &text));
  EXPECT_EQ(before, KS_GBK("旧的"));
  EXPECT_EQ(text, utf8(u8"图里的字"));
  // No variable: the host still gets one of its own, and nothing comes back.
  EXPECT_TRUE(callHost(&HostApi::提取图片文字, 10001, "url", static_cast<std::string*>(nullptr)));
  EXPECT_EQ(read->callCount(), 2);
}

TEST(AuthorHostCalls, AFunctionTheHostLacksGivesTheEmptyAnswer) {
  RecordedHost host;
  host.add(KS_GBK("发送群消息"), 7);
  EXPECT_EQ(callHost(&HostApi::取昵称_从缓存, "10002"), "");
  EXPECT_FALSE(callHost(&HostApi::修改昵称, 10001, u8"名字"));
}

}  // namespace

}  // namespace ks

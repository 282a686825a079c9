// The event views against records laid out by hand, byte offset by byte offset: the named
// fields, the others by offset, the view's own copy, and ks::handler's answers.
#include "author/events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "tests/author/author_test_support.h"

namespace ks {

namespace {

// A host record of n bytes, written at offsets as the host lays it out.
template <size_t N>
struct HandRecord {
  alignas(8) unsigned char bytes[N] = {};

  template <class T>
  void put(size_t offset, T v) {
    std::memcpy(bytes + offset, &v, sizeof v);
  }
  template <class R>
  const R* as() const {
    static_assert(sizeof(R) == N);
    return reinterpret_cast<const R*>(bytes);
  }
};

TEST(AuthorEvents, GroupMessageNamesWhatTheLayoutNames) {
  char text[] = "\xC4\xE3\xBA\xC3 ping";  // "你好 ping" in GBK
  char other[] = "\xC8\xBA";              // "群"
  alignas(4) unsigned char block[8 + 3] = {1, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c'};
  HandRecord<120> host;
  host.put<int64_t>(0, 10002);        // the sender
  host.put<int64_t>(8, 10001);        // the receiving account
  host.put<int64_t>(24, 20001);       // the group
  host.put<const char*>(76, text);    // the message text
  host.put<const char*>(32, other);   // a text the layout leaves unnamed
  host.put<const void*>(100, block);  // a byte block
  host.bytes[16] = 0x5A;              // the plain area at 16
  host.put<int64_t>(88, -7);          // inside the plain area at 84

  const GroupMessage message(host.as<GroupMessageRecord>());
  EXPECT_EQ(message.sender(), 10002);
  EXPECT_EQ(message.receiver(), 10001);
  EXPECT_EQ(message.group(), 20001);
  EXPECT_EQ(message.text(), utf8(u8"你好 ping"));
  EXPECT_FALSE(message.fromReceiver());

  EXPECT_EQ(message.textAt<32>(), utf8(u8"群"));
  EXPECT_EQ(message.textAt<36>(), "");  // null
  EXPECT_EQ(message.int64At<0>(), 10002);
  ASSERT_NE(message.blockAt<100>(), nullptr);
  EXPECT_EQ(message.blockAt<100>()->payloadSize(), 3);
  EXPECT_EQ(std::memcmp(message.blockAt<100>()->payload(), "abc", 3), 0);
  EXPECT_EQ(message.plainAt<16>().size(), 8u);
  EXPECT_EQ(message.plainAt<16>()[0], 0x5A);
  EXPECT_EQ(message.plainAt<84>().size(), 12u);
  int64_t inPlain = 0;
  std::memcpy(&inPlain, message.plainAt<84>().data() + 4, 8);
  EXPECT_EQ(inPlain, -7);

  // The view reads its own copy: the host's record and texts may change or go.
  text[0] = 'X';
  other[0] = 'Y';
  block[8] = 'z';
  host.put<int64_t>(24, 1);
  EXPECT_EQ(message.text(), utf8(u8"你好 ping"));
  EXPECT_EQ(message.textAt<32>(), utf8(u8"群"));
  EXPECT_EQ(message.blockAt<100>()->payload()[0], 'a');
  EXPECT_EQ(message.group(), 20001);
  EXPECT_NE(&message.record(), host.as<GroupMessageRecord>());
}

TEST(AuthorEvents, OtherViewsNameTheirCodes) {
  char gbk[] = "\xC4\xE3";  // "你"
  HandRecord<128> privateRecord;
  privateRecord.put<int64_t>(0, 10002);
  privateRecord.put<int64_t>(8, 10001);
  privateRecord.put<int32_t>(76, 166);
  privateRecord.put<int32_t>(84, 3);
  privateRecord.put<const char*>(68, gbk);
  const PrivateMessage priv(privateRecord.as<PrivateMessageRecord>());
  EXPECT_EQ(priv.kindCode(), 166);
  EXPECT_EQ(priv.subKindCode(), 3);
  EXPECT_EQ(priv.int64At<0>(), 10002);
  EXPECT_EQ(priv.int64At<8>(), 10001);
  EXPECT_EQ(priv.textAt<68>(), utf8(u8"你"));

  HandRecord<168> guildRecord;
  guildRecord.put<int32_t>(144, 11);
  guildRecord.put<int32_t>(64, 22);
  guildRecord.put<int64_t>(48, 30003);
  const GuildMessage guild(guildRecord.as<GuildMessageRecord>());
  EXPECT_EQ(guild.firstLevelCode(), 11);
  EXPECT_EQ(guild.secondLevelCode(), 22);
  EXPECT_EQ(guild.int64At<48>(), 30003);

  HandRecord<68> eventRecord;
  eventRecord.put<int32_t>(60, 4);
  eventRecord.put<const char*>(44, gbk);
  const SystemEvent event(eventRecord.as<EventRecord>());
  EXPECT_EQ(event.eventType(), 4);
  EXPECT_EQ(event.textAt<44>(), utf8(u8"你"));

  HandRecord<16> messageRecord;
  messageRecord.put<const char*>(12, gbk);
  const PluginMessage pluginMessage(messageRecord.as<PluginMessageRecord>());
  EXPECT_EQ(pluginMessage.replyText(), utf8(u8"你"));
  EXPECT_EQ(pluginMessage.textAt<0>(), "");
}

TEST(AuthorEvents, NullRecordReadsAsZeros) {
  const GroupMessage message(nullptr);
  EXPECT_EQ(message.sender(), 0);
  EXPECT_EQ(message.text(), "");
  EXPECT_EQ(message.textAt<104>(), "");
  EXPECT_EQ(message.blockAt<100>(), nullptr);
}

int32_t gSeenType = 0;
void noteEvent(const SystemEvent& e) {
  gSeenType = e.eventType();
}
int32_t answerKind(const PrivateMessage& m) {
  return m.kindCode() + 1;
}
std::string answerPluginMessage(const PluginMessage& m) {
  return m.replyText() + utf8(u8"，收到");
}

TEST(AuthorEvents, HandlersAnswerForTheirViews) {
  HandRecord<68> eventRecord;
  eventRecord.put<int32_t>(60, 9);
  int32_t (*onEvent)(const EventRecord*) = handler<&noteEvent>;
  EXPECT_EQ(onEvent(eventRecord.as<EventRecord>()), 0);  // nothing answered: 0
  EXPECT_EQ(gSeenType, 9);

  HandRecord<128> privateRecord;
  privateRecord.put<int32_t>(76, 41);
  int32_t (*onPrivate)(const PrivateMessageRecord*) = handler<&answerKind>;
  EXPECT_EQ(onPrivate(privateRecord.as<PrivateMessageRecord>()), 42);

  // A plug-in message's answer goes to the host in GBK, as a plug-in text the library frees.
  char gbk[] = "\xC4\xE3";  // "你"
  HandRecord<16> messageRecord;
  messageRecord.put<const char*>(12, gbk);
  char* (*onMessage)(const PluginMessageRecord*) = handler<&answerPluginMessage>;
  char* reply = onMessage(messageRecord.as<PluginMessageRecord>());
  EXPECT_STREQ(reply, KS_GBK("你，收到"));
  textFree(reply);
}

}  // namespace

}  // namespace ks

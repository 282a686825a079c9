// The twelve exports of the real library, loaded the way the host loads it: the entry
// addresses the manifest lists, the answers to bad input, and the host's records left alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gbk_literal.h"
#include "devhost/host_side.h"
#include "devhost/plugin_library.h"
#include "devhost/text_convert.h"

namespace ks {

// Calls the stdcall routine fn with `words` zero argument words on a 16-byte aligned stack
// and returns how many bytes of them the routine left on the stack (0 when it removed
// exactly its arguments, as the host expects).
extern "C" __attribute__((naked, noinline)) int ksStackLeftBy(const void*, int) {
  __asm__(
      "  push %ebp\n"
      "  mov %esp, %ebp\n"
      "  push %ebx\n"
      "  push %esi\n"
      "  push %edi\n"
      "  mov 8(%ebp), %eax\n"
      "  mov 12(%ebp), %ecx\n"
      "  and $-16, %esp\n"
      "  lea (,%ecx,4), %edx\n"
      "  neg %edx\n"
      "  and $15, %edx\n"
      "  sub %edx, %esp\n"
      "  mov %esp, %esi\n"  // esi is kept by the callee
      "1:\n"
      "  test %ecx, %ecx\n"
      "  jz 2f\n"
      "  push $0\n"
      "  dec %ecx\n"
      "  jmp 1b\n"
      "2:\n"
      "  call *%eax\n"
      "  mov %esi, %eax\n"
      "  sub %esp, %eax\n"
      "  lea -12(%ebp), %esp\n"
      "  pop %edi\n"
      "  pop %esi\n"
      "  pop %ebx\n"
      "  pop %ebp\n"
      "  ret\n");
}

namespace {

using namespace devhost;

std::string u8s(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

int32_t addressOf(const void* f) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(f));
}

// The number member key of the manifest text.
int32_t numberMember(const std::string& m, const std::string& key) {
  size_t at = m.find("\"" + key + "\":");
  if (at == std::string::npos) return 0x7FFFFFFF;
  return static_cast<int32_t>(strtoll(m.c_str() + at + key.size() + 3, nullptr, 10));
}

class Exports : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    library_ = new PluginLibrary;
    ASSERT_TRUE(library_->load(KS_PLUGIN_PATH, &error)) << error;
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(library_, nullptr);
    settings_.console = nullptr;
    settings_.accounts = defaultAccounts();
    configureHost(settings_);
    table_ = hostTableText();
    manifest_ = x().initialize(table_.c_str(), settings_.pluginKey.c_str());
  }
  static const PluginExports& x() { return library_->exports(); }

  static PluginLibrary* library_;
  HostSettings settings_;
  std::string table_;
  std::string manifest_;
};
PluginLibrary* Exports::library_ = nullptr;

TEST_F(Exports, ManifestListsTheExportsAddresses) {
  const struct {
    const char* key;
    const void* address;
  } entries[] = {
      {"useproaddres", reinterpret_cast<const void*>(x().appStart)},
      {"banproaddres", reinterpret_cast<const void*>(x().appEnd)},
      {"unitproaddres", reinterpret_cast<const void*>(x().appUnload)},
      {"setproaddres", reinterpret_cast<const void*>(x().controlPanel)},
      {"friendmsaddres", reinterpret_cast<const void*>(x().onPrivate)},
      {"groupmsaddres", reinterpret_cast<const void*>(x().onGroup)},
      {"ChannelFunc", reinterpret_cast<const void*>(x().onGuildPush)},
      {"eventmsaddres", reinterpret_cast<const void*>(x().onEvent)},
      {"getticketaddres", nullptr},
      {"getvefcodeaddres", nullptr},
      {"PmDealFunc", nullptr},
  };
  for (const auto& e : entries)
    EXPECT_EQ(numberMember(manifest_, e.key), addressOf(e.address)) << e.key;
}

TEST_F(Exports, LifecycleExportsAnswerZero) {
  EXPECT_EQ(x().appStart(), 0);
  EXPECT_EQ(x().appEnd(), 0);
  EXPECT_EQ(x().appUnload(), 0);
  EXPECT_EQ(x().controlPanel(), 0);
  EXPECT_EQ(x().appStart(), 0);
  // Only _AppStart reaches the host.
  ASSERT_EQ(hostCalls().size(), 2u);
  EXPECT_EQ(hostCalls()[1].name, u8s(u8"取插件数据目录"));
}

TEST_F(Exports, NullRecordsAreNotRead) {
  EXPECT_EQ(x().onPrivate(nullptr), 0);
  EXPECT_EQ(x().onGroup(nullptr), 0);
  EXPECT_EQ(x().onGuildPush(nullptr), 0);
  EXPECT_EQ(x().onEvent(nullptr), 0);
  EXPECT_EQ(x().onPluginMessage(nullptr), nullptr);
  EXPECT_TRUE(hostCalls().empty());
}

// Each export removes exactly its own arguments (stdcall), with null or zero words.
TEST_F(Exports, EachExportRemovesItsArgumentWords) {
  const struct {
    const char* name;
    const void* fn;
    int words;
  } exports[] = {
      {KS_GBK("初始化"), reinterpret_cast<const void*>(x().initialize), 2},
      {"_AppStart", reinterpret_cast<const void*>(x().appStart), 0},
      {"_AppEnd", reinterpret_cast<const void*>(x().appEnd), 0},
      {"_AppUnload", reinterpret_cast<const void*>(x().appUnload), 0},
      {"_ControlPanel", reinterpret_cast<const void*>(x().controlPanel), 0},
      {"_OnPrivate", reinterpret_cast<const void*>(x().onPrivate), 1},
      {"_OnGroup", reinterpret_cast<const void*>(x().onGroup), 1},
      {"_OnGuildPush", reinterpret_cast<const void*>(x().onGuildPush), 1},
      {"_OnEvent", reinterpret_cast<const void*>(x().onEvent), 1},
      {"_OnPluginMessage", reinterpret_cast<const void*>(x().onPluginMessage), 1},
      {"_GetTicket", reinterpret_cast<const void*>(x().getTicket), 3},
      {"_GetPhoneVefCode", reinterpret_cast<const void*>(x().getPhoneVefCode), 3},
  };
  for (const auto& e : exports) EXPECT_EQ(ksStackLeftBy(e.fn, e.words), 0) << e.name;
}

TEST_F(Exports, TicketTakesTwelveBytesAndAnswersTheSameEmptyText) {
  // A stdcall export that removed the wrong number of bytes would unbalance the stack here.
  const char* first = x().getTicket(0xDEADBEEF, 0xFEEDFACE, "ticket");
  const char* again = x().getTicket(1, 2, nullptr);
  const char* code = x().getPhoneVefCode(3, 4, "code");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, again);
  EXPECT_EQ(first, code);
  EXPECT_STREQ(first, "");
}

TEST_F(Exports, EventsLeaveTheHostsRecordAlone) {
  const char* texts[] = {"Kestrune", "a", "b", "c", "d", "e", "f"};
  const ByteBlock block = {1, 0};
  GroupMessageRecord g{};
  g.fromAccount = 10002;  // not the receiving account: no reply
  g.selfAccount = 10001;
  g.groupNumber = 20002;
  g.messageText = texts[0];
  g.text32 = texts[1];
  g.text104 = texts[2];
  g.block100 = &block;
  PrivateMessageRecord p{};
  p.text68 = texts[3];
  p.block92 = &block;
  GuildMessageRecord u{};
  u.text160 = texts[4];
  EventRecord e{};
  e.text56 = texts[5];
  PluginMessageRecord m = {texts[0], texts[1], nullptr, texts[6]};

  auto unchanged = [](const auto& record, auto call) {
    auto before = record;
    call(&record);
    return memcmp(&before, &record, sizeof record) == 0;
  };
  EXPECT_TRUE(unchanged(g, [](auto r) { EXPECT_EQ(x().onGroup(r), 0); }));
  EXPECT_TRUE(unchanged(p, [](auto r) { EXPECT_EQ(x().onPrivate(r), 0); }));
  EXPECT_TRUE(unchanged(u, [](auto r) { EXPECT_EQ(x().onGuildPush(r), 0); }));
  EXPECT_TRUE(unchanged(e, [](auto r) { EXPECT_EQ(x().onEvent(r), 0); }));
  const char* reply = nullptr;
  EXPECT_TRUE(unchanged(m, [&](auto r) { reply = x().onPluginMessage(r); }));
  ASSERT_NE(reply, nullptr);
  EXPECT_STREQ(reply, "f");
  EXPECT_NE(reply, texts[6]);
  EXPECT_EQ(block.one, 1);
  EXPECT_EQ(block.length, 0);
  EXPECT_STREQ(texts[0], "Kestrune");
  EXPECT_EQ(wrongKeyCount(), 0);
}

TEST_F(Exports, GroupRecordWithNullTextsIsNotAnswered) {
  GroupMessageRecord g{};
  g.fromAccount = 10001;
  g.selfAccount = 10001;
  g.groupNumber = 20002;
  EXPECT_EQ(x().onGroup(&g), 0);
  for (const RecordedCall& c : hostCalls()) EXPECT_NE(c.name, u8s(u8"发送群消息"));
}

TEST_F(Exports, SecondHandshakeGivesTheSameManifest) {
  std::string again = x().initialize(table_.c_str(), settings_.pluginKey.c_str());
  EXPECT_EQ(again, manifest_);
  std::string nulls = x().initialize(nullptr, nullptr);
  EXPECT_EQ(nulls, manifest_) << "the manifest does not depend on the key or the table";
}

}  // namespace

}  // namespace ks

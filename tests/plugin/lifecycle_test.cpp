// The plug-in's life behind the exports, against the development host's host functions:
// load, handshake, start, the kept texts and unload.
#include "plugin/lifecycle.h"

#include <gtest/gtest.h>

#include <string>

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/host_folder.h"
#include "base/plugin_parts.h"
#include "base/text.h"
#include "devhost/host_side.h"
#include "host/manifest.h"
#include "platform/platform.h"
#include "plugin/handlers.h"

namespace ks {

namespace {

using namespace devhost;

// A UTF-8 literal as a std::string (narrow literals in this file are GBK); the development
// host speaks UTF-8.
std::string u8s(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

const EntryPoints kEntries = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};

// Loads the plug-in state for each test and plays a host that records every call.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    settings_.console = nullptr;
    settings_.accounts = defaultAccounts();
    configureHost(settings_);
    pluginLoad();
  }
  void TearDown() override { pluginUnload(); }

  // Reconfigures the host (forgetting its calls) and hands its table over.
  const char* handshake() {
    configureHost(settings_);
    table_ = hostTableText();
    return pluginInitialize(table_.c_str(), settings_.pluginKey.c_str(), kEntries);
  }
  int callsOf(const std::string& nameUtf8) {
    int n = 0;
    for (const RecordedCall& c : hostCalls()) n += c.name == nameUtf8;
    return n;
  }

  HostSettings settings_;
  std::string table_;
};

TEST_F(Lifecycle, LoadKeepsTheExecutablesFolder) {
  char path[4096] = {};
  uint32_t n = plat::GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  std::string exe(path, n);
  std::string folder = ks::hostFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(folder.back(), '\\');
  EXPECT_EQ(exe.substr(0, folder.size() + 1), folder + "\\");
  EXPECT_EQ(exe.find('\\', folder.size() + 1), std::string::npos) << "cut at the last backslash";
  // The current directory is that folder: a relative path finds the executable there.
  std::string name = exe.substr(folder.size() + 1);
  EXPECT_TRUE(plat::FileExists(name.c_str())) << name;
  // Before the handshake the key and the table are empty.
  EXPECT_STREQ(hostApi().pluginKey(), "");
  EXPECT_STREQ(hostApi().apiTable(), "");
}

TEST(HostFolder, CutAtTheLastBackslash) {
  struct Case {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Ferrowin\\Ferrowin.exe", "C:\\Ferrowin"},
      {"C:\\Ferrowin.exe", "C:"},
      {"Ferrowin.exe", ""},
      {"", ""},
      {nullptr, ""},
      // 運 is DF 5C in GBK: its second byte is part of the character, not a separator.
      {KS_GBK("D:\\框架\\運行.exe"), KS_GBK("D:\\框架")},
      {KS_GBK("D:\\誠\\x.exe"), KS_GBK("D:\\誠")},
  };
  for (const Case& c : cases) {
    HeapText folder(ks::folderOfPath(c.path));
    EXPECT_STREQ(folder.get(), c.folder) << (c.path ? c.path : "null");
  }
}

TEST_F(Lifecycle, NullTextsGiveEmptyKeyAndTableAndAFullManifest) {
  const char* m = pluginInitialize(nullptr, nullptr, kEntries);
  ASSERT_NE(m, nullptr);
  std::string manifest = m;
  EXPECT_TRUE(manifest.starts_with("{\"sdkv\":\"5.1.7\",\"appname\":\"Kestrune\","));
  EXPECT_TRUE(manifest.ends_with("\"}}}}"));
  EXPECT_STREQ(hostApi().pluginKey(), "");
  EXPECT_STREQ(hostApi().apiTable(), "");
  // With an empty table no host function is reached.
  EXPECT_EQ(pluginStart(), 0);
  EXPECT_TRUE(hostCalls().empty());
}

TEST_F(Lifecycle, SecondHandshakeReplacesKeyTableAndName) {
  settings_.pluginKey = "first-key";
  std::string first = handshake();
  EXPECT_STREQ(hostApi().pluginKey(), "first-key");
  EXPECT_EQ(std::string(hostApi().apiTable()), table_);
  releasePluginName();  // shows that the second handshake sets the name again

  settings_.pluginKey = "second-key";
  settings_.absent = {u8s(u8"取插件数据目录")};
  const char* second = handshake();
  EXPECT_STREQ(hostApi().pluginKey(), "second-key");
  EXPECT_EQ(std::string(hostApi().apiTable()), table_);
  EXPECT_STREQ(pluginName(), "Kestrune");
  EXPECT_EQ(std::string(second), first) << "same settings, same manifest";
  // The new table is used: the function left out is no longer called.
  pluginStart();
  EXPECT_EQ(callsOf(u8s(u8"取插件数据目录")), 0);
}

TEST_F(Lifecycle, HostCallsCarryTheKeyFirst) {
  handshake();
  EXPECT_EQ(pluginStart(), 0);
  ASSERT_EQ(hostCalls().size(), 1u);
  const RecordedCall& c = hostCalls()[0];
  EXPECT_EQ(c.name, u8s(u8"取插件数据目录"));
  ASSERT_EQ(c.words.size(), 1u);
  EXPECT_EQ(c.textAt(0), settings_.pluginKey);
  EXPECT_EQ(wrongKeyCount(), 0);
}

TEST_F(Lifecycle, StartKeepsTheLatestDataFolder) {
  settings_.answers[u8s(u8"取插件数据目录")] = "C:\\data\\one\\";
  handshake();
  pluginStart();
  EXPECT_STREQ(pluginDataDir(), "C:\\data\\one\\");
  settings_.answers[u8s(u8"取插件数据目录")] = "C:\\data\\two\\";
  handshake();
  pluginStart();
  EXPECT_STREQ(pluginDataDir(), "C:\\data\\two\\");
  // A null answer leaves the folder empty.
  settings_.answers[u8s(u8"取插件数据目录")] = std::nullopt;
  handshake();
  EXPECT_EQ(pluginStart(), 0);
  EXPECT_EQ(textLength(pluginDataDir()), 0u);
}

TEST_F(Lifecycle, TicketAndPhoneCodeAnswerTheSharedEmptyText) {
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ticketReply("ticket"), kSharedEmptyText);
    EXPECT_EQ(phoneCodeReply(nullptr), kSharedEmptyText);
  }
  EXPECT_EQ(kSharedEmptyText[0], 0);
}

TEST_F(Lifecycle, PluginMessageRepliesWithItsFourthText) {
  handshake();
  PluginMessageRecord host = {"a", nullptr, "c", "reply"};
  const char* reply = pluginMessageReply(&host);
  ASSERT_NE(reply, nullptr);
  EXPECT_STREQ(reply, "reply");
  EXPECT_NE(reply, host.replyText);
  EXPECT_EQ(callsOf(u8s(u8"取插件文件名")), 1);

  host.replyText = nullptr;
  EXPECT_EQ(pluginMessageReply(&host), nullptr);
  EXPECT_EQ(callsOf(u8s(u8"取插件文件名")), 2);

  // No record: nothing is read, nothing is called.
  EXPECT_EQ(pluginMessageReply(nullptr), nullptr);
  EXPECT_EQ(callsOf(u8s(u8"取插件文件名")), 2);
}

TEST_F(Lifecycle, HandlersOnlyCopy) {
  handshake();
  PrivateMessageRecord p{};
  GuildMessageRecord g{};
  EventRecord e{};
  p.text68 = "hello";
  e.text44 = "event";
  EXPECT_EQ(defaultPrivateHandler(&p), 0);
  EXPECT_EQ(defaultGuildHandler(&g), 0);
  EXPECT_EQ(defaultEventHandler(&e), 0);
  EXPECT_EQ(defaultPrivateHandler(nullptr), 0);
  EXPECT_TRUE(hostCalls().empty());
}

TEST_F(Lifecycle, UnloadAfterLoadAloneAndAgainAfterUse) {
  pluginUnload();  // right after load: nothing kept, the HostApi goes
  pluginLoad();
  handshake();
  pluginStart();
  ticketReply("t");
  PluginMessageRecord host = {nullptr, nullptr, nullptr, "x"};
  pluginMessageReply(&host);
  pluginUnload();
  EXPECT_STREQ(pluginName(), "");
  EXPECT_EQ(pluginDataDir(), nullptr);
  pluginLoad();  // for TearDown
}

// The kit's parts (base/plugin_parts.h): two registered parts see start in their order with
// the kept data folder, stop and unload in the reverse order, and unload once whether the host
// calls _AppUnload or leaves it to the unload clean-up.
std::string gPartLog;
const PluginPart kFirstPart = {[](const char* folder) {
                                 gPartLog +=
                                     std::string("start1:") + (folder ? folder : "null") + " ";
                               },
                               [] { gPartLog += "stop1 "; }, [] { gPartLog += "unload1 "; }};
const PluginPart kSecondPart = {nullptr, [] { gPartLog += "stop2 "; },
                                [] { gPartLog += "unload2 "; }};

TEST_F(Lifecycle, PartsFollowStartStopAndUnload) {
  ASSERT_TRUE(registerPluginPart(&kFirstPart));
  ASSERT_TRUE(registerPluginPart(&kSecondPart));
  ASSERT_TRUE(registerPluginPart(&kFirstPart)) << "a second registration is the first one";
  settings_.answers[u8s(u8"取插件数据目录")] = "C:\\data\\";
  handshake();
  gPartLog.clear();
  pluginStart();
  pluginStop();
  pluginUnloading();
  pluginUnload();  // _AppUnload ran: the parts are not ended twice
  EXPECT_EQ(gPartLog, "start1:C:\\data\\ stop2 stop1 unload2 unload1 ");
  pluginLoad();
  handshake();
  gPartLog.clear();
  pluginStart();
  pluginUnload();  // the host unloads without _AppEnd or _AppUnload
  EXPECT_EQ(gPartLog, "start1:C:\\data\\ unload2 unload1 ");
  pluginLoad();  // for TearDown
}

}  // namespace

}  // namespace ks

// The real library loaded and unloaded the way a host reloads a plug-in: the unload really
// unmaps it, its clean-up runs, and the next load starts from nothing (no key, no API table)
// and costs the process nothing that the previous one left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "devhost/host_side.h"
#include "devhost/plugin_library.h"
#include "host/records.h"

#ifdef _WIN32

// The heaps of the process (kernel32), to see that the plug-in's JSON heap goes at unload.
extern "C" __declspec(dllimport) unsigned long __stdcall GetProcessHeaps(unsigned long count,
                                                                         void** heaps);
// The loaded module of a name (kernel32), to see that the library goes at unload.
extern "C" __declspec(dllimport) void* __stdcall GetModuleHandleA(const char* name);
#endif

namespace ks {

namespace {

using namespace devhost;

GroupMessageRecord command() {
  GroupMessageRecord r{};
  r.fromAccount = r.selfAccount = 10001;
  r.groupNumber = 555;
  r.messageText = "Kestrune";
  return r;
}

// Lines of the process's memory map that name the library; -1 when the map cannot be read.
// Windows: 1 while a module of the library's name is loaded, else 0.
int mappedLines() {
#ifdef _WIN32
  return GetModuleHandleA("Kestrune.dll") != nullptr ? 1 : 0;
#endif
  std::ifstream maps("/proc/self/maps");
  if (!maps) return -1;
  int n = 0;
  for (std::string line; std::getline(maps, line);)
    if (line.find("Kestrune.") != std::string::npos) n++;
  return n;
}

// A host whose account list holds a bare word: reading it compares texts linguistically,
// which makes the platform's collator.
HostSettings settingsWithBareWord() {
  HostSettings s;
  s.console = nullptr;
  s.accounts = defaultAccounts();
  // The development host takes names and answers in UTF-8.
  auto u8 = [](const char8_t* t) { return std::string(reinterpret_cast<const char*>(t)); };
  s.answers[u8(u8"取框架QQ")] = u8(u8"{\"QQlist\":{\"10001\":{\"收发信息\":nul}}}");
  return s;
}

TEST(LibraryUnload, AReloadStartsWithoutTheOldKeyAndTable) {
  const GroupMessageRecord r = command();
  int whileLoaded = -1;
  {
    PluginLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load(KS_PLUGIN_PATH, &error)) << error;
    configureHost(settingsWithBareWord());
    const std::string table = hostTableText();
    lib.exports().initialize(table.c_str(), "kestrune-dev-key");
    EXPECT_EQ(lib.exports().onGroup(&r), 0);
    ASSERT_EQ(hostCalls().size(), 1u);  // 取框架QQ; its answer does not parse
    whileLoaded = mappedLines();
  }
  // Unloaded: nothing of the library is mapped any more.
  EXPECT_GT(whileLoaded, 0) << "the loaded library is in the process's map";
  EXPECT_EQ(mappedLines(), 0);

  PluginLibrary again;
  std::string error;
  ASSERT_TRUE(again.load(KS_PLUGIN_PATH, &error)) << error;
  configureHost(settingsWithBareWord());
  // Before 初始化 the API table is empty: the command finds no host function to call.
  EXPECT_EQ(again.exports().onGroup(&r), 0);
  EXPECT_TRUE(hostCalls().empty()) << hostCalls().size() << " host calls from an old instance";
}

#ifdef _WIN32
// Each load makes a JSON heap; each unload must destroy it.
TEST(LibraryUnload, TheJsonHeapGoesWithTheLibrary) {
  auto heaps = [] { return GetProcessHeaps(0, nullptr); };
  auto cycle = [] {
    PluginLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load(KS_PLUGIN_PATH, &error)) << error;
  };
  cycle();
  const unsigned long before = heaps();
  for (int i = 0; i < 10; i++) cycle();
  EXPECT_EQ(heaps(), before);
}
#endif

}  // namespace

}  // namespace ks

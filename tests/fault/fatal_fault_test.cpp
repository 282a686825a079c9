// Running out of the process heap, where plug-in texts, records and objects live: that is
// fatal, so the plug-in must show the error report (code 0, "分配 <bytes> 字节内存失败!") and
// end. For each path below and each n, this program starts itself as a child that fails its
// nth process-heap allocation inside the path; the child writes what its message box would
// show to a file, or "done" when the path ended without reaching the nth allocation. The
// status command is also swept in this process over the JSON heap, which is not fatal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "api/host_api.h"
#include "base/error_report.h"
#include "base/gbk_literal.h"
#include "base/text.h"
#include "host/manifest.h"
#include "host/records.h"
#include "json/document.h"
#include "json/engine/json_heap.h"
#include "kestrune/identity.h"
#include "plugin/lifecycle.h"
#include "status/status_command.h"
#include "tests/fault/fault_sweep.h"
#include "tests/status/fake_host.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ks {

namespace {

using faulttest::kSweepLimit;
using faulttest::withFault;

constexpr int64_t kSelf = 10001;
constexpr auto& kAccounts =
    KS_GBK("{\"QQlist\":{\"10001\":{\"收发信息\":\"1天2时3分4秒 在线\"},\"20002\":{}}}");
constexpr auto& kReplyStart = KS_GBK("账号：10001\r\n框架运行时间：\r\n");

const char* gReportFile = nullptr;

// The child's message box: appends title and body to the report file.
int writingBox(plat::Handle, const char* text, const char* caption, uint32_t) {
  if (FILE* f = fopen(gReportFile, "ab")) {
    fprintf(f, "title=[%s]\nbody=[%s]\n", caption, text);
    fclose(f);
  }
  return 1;
}

const ByteBlock* block() {
  static const struct {
    ByteBlock head;
    char bytes[3];
  } b = {{1, 3}, {'a', 'b', 'c'}};
  return &b.head;
}
// Every text and byte block field of a record gets a value, so the copy makes all of them.
void fill(const char*& text) {
  text = KS_GBK("文本");
}
void fill(const ByteBlock*& b) {
  b = block();
}
template <class T>
void fill(T&) {}
#define KS_FILL_FIELD(R, name, off, size, kind) fill(r.name);

template <class R>
void copyAndFree(const R& r) {
  freeRecord(copyRecord(&r));
}

GroupMessageRecord commandRecord() {
  GroupMessageRecord r{};
  r.fromAccount = r.selfAccount = kSelf;
  r.groupNumber = 555;
  r.messageText = "Kestrune";
  return r;
}

// The swept paths. set-up runs before the switch is armed, the path itself while it is.
// doneWithout: how many of the path's allocations may fail without the error report.
struct Path {
  const char* name;
  std::function<void()> setUp;
  std::function<void()> run;
  uint32_t doneWithout = 0;
};

const Path kPaths[] = {
    {"private record copy", [] {},
     [] {
       PrivateMessageRecord r{};
       KS_PRIVATE_MESSAGE_FIELDS(KS_FILL_FIELD)
       copyAndFree(r);
     }},
    {"group record copy", [] {},
     [] {
       GroupMessageRecord r{};
       KS_GROUP_MESSAGE_FIELDS(KS_FILL_FIELD)
       copyAndFree(r);
     }},
    {"guild record copy", [] {},
     [] {
       GuildMessageRecord r{};
       KS_GUILD_MESSAGE_FIELDS(KS_FILL_FIELD)
       copyAndFree(r);
     }},
    {"event record copy", [] {},
     [] {
       EventRecord r{};
       KS_EVENT_FIELDS(KS_FILL_FIELD)
       copyAndFree(r);
     }},
    {"plug-in message record copy", [] {},
     [] {
       PluginMessageRecord r{};
       KS_PLUGIN_MESSAGE_FIELDS(KS_FILL_FIELD)
       copyAndFree(r);
     }},
    {"manifest build", [] { pluginLoad(); },
     [] {
       pluginInitialize(KS_GBK("{\"取框架QQ\":1}"), "key", EntryPoints{1, 2, 3, 4, 5, 6, 7, 8},
                        kestruneIdentity());
     }},
    {"host call with a text answer", [] { fake_host::install(kAccounts); },
     [] { HeapText answer(hostApi().取框架QQ().release()); }},
    // The set-up parses once, so the code page tables the engine builds at first use (and
    // does without when they cannot be made) are there before the sweep.
    {"JSON texts for the caller",
     [] {
       JsonDocument warm;
       warm.ParseText(kAccounts);
     },
     [] {
       JsonDocument d;
       d.ParseText(kAccounts);
       HeapText a(d.GetText(KS_GBK("QQlist.10001.收发信息")));
       HeapText b(d.GetJson());
       Utf16ByteString c = d.GetTextUtf16(Utf16ByteView::ofText(u"QQlist"));
       JsonTextArray names;
       d.GetMemberNames("QQlist", &names);
     },
     // GetJson's buffer (a text that cannot be written is the empty text), the shrink of its
     // result (a failed one keeps the block) and GetTextUtf16's first try (tried again).
     3},
    {"status command",
     [] {
       fake_host::install(kAccounts);
       JsonDocument warm;
       warm.ParseText(kAccounts);
     },
     [] {
       const GroupMessageRecord r = commandRecord();
       handleGroupMessage(&r);
     }},
};
constexpr int kPathCount = sizeof kPaths / sizeof kPaths[0];

// The child: names the plug-in (which installs the error report), sets the path up, runs it
// with its nth process-heap allocation failing. A fatal error ends it inside the report.
int child(int path, uint32_t n, const char* reportFile) {
  // Made absolute first: the manifest build's load-time set-up moves to the program's folder.
  static const std::string report = std::filesystem::absolute(reportFile).string();
  reportFile = report.c_str();
  gReportFile = reportFile;
  setErrorReportMessageBox(writingBox);
  PluginManifest* m = createPluginManifest();
  char* name = textCopy("Kestrune");
  m->SetName(&name);
  textFree(name);
  m->Destroy();
  createJsonHeap();
  createHostApi();
  kPaths[path].setUp();
  const bool hit = withFault(n, plat::GetProcessHeap(), kPaths[path].run);
  int leaks = 0;
#if defined(__SANITIZE_ADDRESS__)
  leaks = __lsan_do_recoverable_leak_check();
#endif
  if (FILE* f = fopen(reportFile, "ab")) {
    fprintf(f, "done hit=%d leaks=%d\n", hit ? 1 : 0, leaks);
    fclose(f);
  }
  return 0;
}

std::string gProgram;

// The report file the child left for path at n.
std::string runChild(int path, uint32_t n) {
  const std::string file = "fatal_fault_" + std::to_string(path) + ".txt";
  remove(file.c_str());
  const std::string cmd =
      "\"" + gProgram + "\" --child " + std::to_string(path) + " " + std::to_string(n) + " " + file;
  std::system(cmd.c_str());
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  in.close();
  remove(file.c_str());
  return s.str();
}

// Whether got is exactly one memory exhaustion report: code 0 and a byte count.
bool isExhaustionReport(const std::string& got) {
  const std::string head = KS_GBK(
      "title=[插件运行出错：Kestrune]\nbody=[插件[Kestrune]运行时发生类型错误\r\n\r\n"
      "错误代码：0\r\n错误信息：\r\n分配 ");
  const std::string tail = KS_GBK(" 字节内存失败!]\n");
  if (got.size() <= head.size() + tail.size() || got.compare(0, head.size(), head) != 0 ||
      got.compare(got.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  const std::string bytes = got.substr(head.size(), got.size() - head.size() - tail.size());
  return bytes[0] != '0' && bytes.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ProcessHeapFaults, EveryFailureGoesThroughTheErrorReport) {
  for (int path = 0; path < kPathCount; path++) {
    uint32_t n = 1;
    uint32_t recovered = 0;
    for (; n < kSweepLimit; n++) {
      const std::string got = runChild(path, n);
      if (got == "done hit=0 leaks=0\n") break;  // past the path's last allocation
      if (got == "done hit=1 leaks=0\n") {
        // A failure the path does without: a block it only shrinks, a table it only caches.
        recovered++;
        continue;
      }
      EXPECT_TRUE(isExhaustionReport(got)) << kPaths[path].name << " n " << n << ":\n" << got;
      if (HasFailure()) break;
    }
    EXPECT_GT(n - recovered, 1u) << kPaths[path].name;
    EXPECT_EQ(recovered, kPaths[path].doneWithout) << kPaths[path].name;
    printf("%s: %u process-heap allocations, %u fatal, %u done without\n", kPaths[path].name, n - 1,
           n - 1 - recovered, recovered);
  }
}

// The status command when the JSON heap runs out: no reply, or the reply for the account
// (its running time left empty when only that text could not be made); never two replies.
TEST(JsonHeapFaults, StatusCommandAnswersOrStaysSilent) {
  createJsonHeap();
  uint32_t n = 1;
  int replies = 0;
  for (; n < kSweepLimit; n++) {
    fake_host::install(kAccounts);
    const GroupMessageRecord r = commandRecord();
    const bool hit = withFault(n, JsonHeap, [&] { handleGroupMessage(&r); });
    const std::vector<SentMessage> sent = fake_host::sent();
    ASSERT_LE(sent.size(), 1u) << n;
    EXPECT_EQ(fake_host::listCalls(), 1);
    if (!sent.empty()) {
      replies++;
      EXPECT_EQ(sent[0].text.rfind(kReplyStart, 0), 0u) << sent[0].text;
      EXPECT_NE(sent[0].text.find(KS_GBK("\r\n本账号运行时间：\r\n")), std::string::npos);
    }
    if (!hit) {
      EXPECT_EQ(sent.size(), 1u);
      EXPECT_NE(sent[0].text.find(KS_GBK("\r\n本账号运行时间：\r\n1天2时3分4秒\r\n")),
                std::string::npos);
      break;
    }
  }
  EXPECT_GT(n, 3u);
  EXPECT_GE(replies, 1);
}

}  // namespace

int run(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--child")
    return child(atoi(argv[2]), static_cast<uint32_t>(strtoul(argv[3], nullptr, 10)), argv[4]);
  // The program's own path, for starting the children; the Linux build gives it with
  // backslashes, which its shell would not read.
  char self[1024];
  plat::GetModuleFileNameA(nullptr, self, sizeof self);
  gProgram = self;
  if (!gProgram.empty() && gProgram[0] == '\\')
    for (char& c : gProgram)
      if (c == '\\') c = '/';
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

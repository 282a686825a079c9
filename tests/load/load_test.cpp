// Load and lifecycle test: loads the real plug-in library as the host does, many times over,
// and drives it through the handshake, every export and event kind, and several threads of
// group messages with the status command. It checks every reply, that the host's records
// and answers are unchanged, that after each unload nothing of the library stays mapped and
// the next load starts with an empty API table, and that process memory stays flat.
//
//   kestrune-load LIBRARY [--cycles N] [--threads T] [--messages M] [--max-bytes-per-cycle B]
//                 [--without-icu]
//
// B bounds the growth of memory in use per cycle after a warm-up (negative: not checked, for
// runs too short to tell). Where the system counts the process's heaps (Windows), no cycle
// may leave a heap behind. --without-icu: the program is a host that does not use ICU, and
// checks that no ICU library is mapped before the first load.
//
// The same source makes two programs: kestrune-load loads through the development host's
// loader, kestrune-load-alone through dlopen alone (plain_library.cpp), linked with nothing
// of ours.
//
// Prints the figures (replies, cycles, bytes per cycle) and exits 0 when every check held,
// 1 when one failed (each failure is printed), 2 on a bad command line or a missing library.
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/gbk_literal.h"
#include "devhost/plugin_library.h"
#include "host/records.h"
#include "platform/platform.h"
#include "tests/load/load_check.h"
#include "tests/load/process_probe.h"

namespace ks {

namespace {

using namespace devhost;
using namespace ks::loadtest;

// ---- the host --------------------------------------------------------------------------

constexpr char kPluginKey[] = "load-test-key";

// Texts in code page 936: 收发信息, 账号：, \r\n框架运行时间：\r\n, \r\n本账号运行时间：\r\n,
// \r\n当前时间：\r\n, and the running times 1天2时3分4秒 and 5分6秒.
#define KS_INFO "\xCA\xD5\xB7\xA2\xD0\xC5\xCF\xA2"
constexpr char kAccountLine[] = "\xD5\xCB\xBA\xC5\xA3\xBA";
constexpr char kHostTimeLine[] = "\r\n\xBF\xF2\xBC\xDC\xD4\xCB\xD0\xD0\xCA\xB1\xBC\xE4\xA3\xBA\r\n";
constexpr char kAccountTimeLine[] =
    "\r\n\xB1\xBE\xD5\xCB\xBA\xC5\xD4\xCB\xD0\xD0\xCA\xB1\xBC\xE4\xA3\xBA\r\n";
constexpr char kNowLine[] = "\r\n\xB5\xB1\xC7\xB0\xCA\xB1\xBC\xE4\xA3\xBA\r\n";
#define KS_TIME_A \
  "1\xCC\xEC"     \
  "2\xCA\xB1"     \
  "3\xB7\xD6"     \
  "4\xC3\xEB"
#define KS_TIME_B \
  "5\xB7\xD6"     \
  "6\xC3\xEB"

// The host's account list: accounts 10001-10004, 10003 listed twice (two replies), the
// member names in an order a sort would change.
constexpr char kAccountList[] =
    "{\"QQlist\":{\"10004\":{\"" KS_INFO "\":\"" KS_TIME_B
    " x\"},"
    "\"10001\":{\"" KS_INFO "\":\"" KS_TIME_A
    " 100\"},"
    "\"+10002\":{\"" KS_INFO "\":\"" KS_TIME_B
    " y\"},"
    "\"10003\":{\"" KS_INFO "\":\"" KS_TIME_A
    " z\"},"
    "\" 10003\":{\"" KS_INFO "\":\"" KS_TIME_B " w\"}},\"flag\":true,\"n\":null}";
// A list the parser rejects at a bare word: the plug-in compares the word with the
// keywords linguistically (on Linux this makes the collator) and answers nothing.
constexpr char kBareWordList[] = "{\"QQlist\":{\"10001\":{\"" KS_INFO "\":nul}}}";

// The account times a reply to self must carry, one per listed member of that number.
std::vector<std::string> expectedTimes(int64_t self, const char* list) {
  if (list != kAccountList) return {};
  switch (self) {
    case 10001:
      return {KS_TIME_A};
    case 10002:
      return {KS_TIME_B};
    case 10003:
      return {KS_TIME_A, KS_TIME_B};
    case 10004:
      return {KS_TIME_B};
    default:
      return {};
  }
}

struct Reply {
  std::string key;
  int64_t account;
  int64_t group;
  std::string text;
  int32_t flag;
};

std::mutex gHostLock;
std::vector<Reply> gReplies;
std::atomic<int> gHostCalls{0};
std::atomic<int> gListCalls{0};
std::atomic<int> gDataDirCalls{0};
std::atomic<int> gWrongKey{0};
thread_local const char* tAccountList = kAccountList;  // what 取框架QQ answers this thread
char gDataDir[] = "C:\\host\\data\\Kestrune";

void noteCall(const char* key) {
  ++gHostCalls;
  if (key == nullptr || strcmp(key, kPluginKey) != 0) ++gWrongKey;
}

const char* KS_STDCALL frameAccounts(const char* key) {
  noteCall(key);
  ++gListCalls;
  return tAccountList;
}

const char* KS_STDCALL sendGroupMessage(const char* key, int64_t account, int64_t group,
                                        const char* text, int32_t flag) {
  noteCall(key);
  std::lock_guard<std::mutex> hold(gHostLock);
  gReplies.push_back({key ? key : "", account, group, text ? text : "(null)", flag});
  return "{\"retcode\":0}";
}

const char* KS_STDCALL pluginDataDir(const char* key) {
  noteCall(key);
  ++gDataDirCalls;
  return gDataDir;
}

const char* KS_STDCALL pluginFileName(const char* key) {
  noteCall(key);
  return "Kestrune.dll";
}

std::string apiTable() {
  return "{" + tableEntry(KS_GBK("取框架QQ"), reinterpret_cast<const void*>(&frameAccounts)) + "," +
         tableEntry(KS_GBK("发送群消息"), reinterpret_cast<const void*>(&sendGroupMessage)) + "," +
         tableEntry(KS_GBK("取插件数据目录"), reinterpret_cast<const void*>(&pluginDataDir)) + "," +
         tableEntry(KS_GBK("取插件文件名"), reinterpret_cast<const void*>(&pluginFileName)) + "}";
}

// ---- host records ----------------------------------------------------------------------

// A host record with every text and block in memory of its own, and the bytes all of them
// held when it was made, to tell whether the plug-in wrote anything.
template <class R>
class HostRecord {
 public:
  HostRecord() { memset(&r_, 0x5A, sizeof r_); }
  HostRecord(const HostRecord&) = delete;
  HostRecord& operator=(const HostRecord&) = delete;
  ~HostRecord() {
    for (auto& p : parts_) free(p.first);
  }
  R& operator*() { return r_; }
  R* operator->() { return &r_; }
  const char* text(const std::string& s) {
    return static_cast<const char*>(own(s.c_str(), s.size() + 1));
  }
  const ByteBlock* block(const std::string& bytes) {
    std::string b(8 + bytes.size(), '\0');
    const int32_t head[2] = {1, static_cast<int32_t>(bytes.size())};
    memcpy(&b[0], head, 8);
    memcpy(&b[8], bytes.data(), bytes.size());
    return static_cast<const ByteBlock*>(own(b.data(), b.size()));
  }
  // Call once the record is complete.
  void seal() { memcpy(&sealed_, &r_, sizeof r_); }
  bool unchanged() const {
    if (memcmp(&sealed_, &r_, sizeof r_) != 0) return false;
    for (const auto& p : parts_)
      if (memcmp(p.first, p.second.data(), p.second.size()) != 0) return false;
    return true;
  }

 private:
  void* own(const void* bytes, size_t n) {
    void* p = malloc(n);
    memcpy(p, bytes, n);
    parts_.push_back({p, std::string(static_cast<const char*>(bytes), n)});
    return p;
  }
  R r_;
  R sealed_;
  std::vector<std::pair<void*, std::string>> parts_;
};

void fillGroup(HostRecord<GroupMessageRecord>& g, int64_t from, int64_t self, int64_t group,
               const char* message) {
  g->fromAccount = from;
  g->selfAccount = self;
  g->groupNumber = group;
  g->text32 = g.text("sender");
  g->text36 = nullptr;
  g->text72 = g.text("group name");
  g->messageText = message != nullptr ? g.text(message) : nullptr;
  g->text80 = g.text("");
  g->text96 = g.text("x");
  g->block100 = g.block(std::string("\x00\x01\x02\xFF", 4));
  g->text104 = nullptr;
  g.seal();
}

// ---- one cycle -------------------------------------------------------------------------

struct Totals {
  int64_t replies = 0;
  int64_t expectedReplies = 0;
  int64_t groupMessages = 0;
};

// Checks the replies the host received since the last call against what the group messages
// sent on this road owe: for each (self, group, list) that many replies with those times.
struct Owed {
  int64_t self;
  int64_t group;
  const char* list;
};

void checkReplies(const std::vector<Owed>& owed, Totals& totals) {
  std::vector<Reply> got;
  {
    std::lock_guard<std::mutex> hold(gHostLock);
    got.swap(gReplies);
  }
  totals.replies += static_cast<int64_t>(got.size());
  std::vector<bool> used(got.size(), false);
  for (const Owed& o : owed) {
    for (const std::string& time : expectedTimes(o.self, o.list)) {
      totals.expectedReplies++;
      const std::string head = kAccountLine + std::to_string(o.self) + kHostTimeLine;
      const std::string middle = kAccountTimeLine + time + kNowLine;
      bool found = false;
      for (size_t i = 0; i < got.size() && !found; i++) {
        const Reply& r = got[i];
        if (used[i] || r.account != o.self || r.group != o.group) continue;
        if (r.text.compare(0, head.size(), head) != 0) continue;
        if (r.text.find(middle, head.size()) == std::string::npos) continue;
        LOAD_CHECK(r.key == kPluginKey && r.flag == 0, "reply key or flag");
        used[i] = found = true;
      }
      LOAD_CHECK(found, "no reply as %" PRId64 " to group %" PRId64, o.self, o.group);
    }
  }
  for (size_t i = 0; i < got.size(); i++)
    LOAD_CHECK(used[i], "unexpected reply as %" PRId64 " to group %" PRId64, got[i].account,
               got[i].group);
}

// T threads, each sending M group messages: the command from accounts 10001-10005 (10005 is
// not listed), another sender's command, and a list with a bare word.
void groupThreads(const PluginExports& x, int threads, int messages, Totals& totals) {
  std::vector<std::vector<Owed>> owedBy(static_cast<size_t>(threads));
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; t++) {
    pool.emplace_back([&, t] {
      for (int m = 0; m < messages; m++) {
        const int64_t self = 10001 + (t + m) % 5;
        const int64_t group = 900000 + t * 1000 + m;
        const int kind = m % 4;  // 0, 1: command; 2: another sender; 3: bare word
        tAccountList = kind == 3 ? kBareWordList : kAccountList;
        HostRecord<GroupMessageRecord> g;
        fillGroup(g, kind == 2 ? self + 7 : self, self, group, "Kestrune");
        LOAD_CHECK(x.onGroup(&*g) == 0, "_OnGroup result");
        LOAD_CHECK(g.unchanged(), "the host's group record changed");
        if (kind != 2) owedBy[static_cast<size_t>(t)].push_back({self, group, tAccountList});
      }
    });
  }
  for (auto& th : pool) th.join();
  std::vector<Owed> owed;
  for (auto& o : owedBy) owed.insert(owed.end(), o.begin(), o.end());
  totals.groupMessages += static_cast<int64_t>(threads) * messages;
  checkReplies(owed, totals);
}

int32_t asInt(const void* f) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(f));
}

// The manifest's number for key, or INT32_MIN when it is not there.
int64_t manifestNumber(const char* manifest, const char* key) {
  const std::string k = std::string("\"") + key + "\":";
  const char* at = strstr(manifest, k.c_str());
  return at != nullptr ? strtoll(at + k.size(), nullptr, 10) : INT32_MIN;
}

void runCycle(const std::string& path, const std::string& table, int threads, int messages,
              Totals& totals) {
  PluginLibrary lib;
  loadOrExit(lib, path);
  const PluginExports& x = lib.exports();
  const void* inside = reinterpret_cast<const void*>(x.onGroup);

  // A fresh load knows no host function: nothing reaches the host before the handshake.
  const int callsBefore = gHostCalls;
  {
    HostRecord<GroupMessageRecord> g;
    fillGroup(g, 10001, 10001, 1, "Kestrune");
    LOAD_CHECK(x.onGroup(&*g) == 0, "_OnGroup before the handshake");
    LOAD_CHECK(x.appStart() == 0, "_AppStart before the handshake");
  }
  LOAD_CHECK(gHostCalls == callsBefore,
             "a new load called the host before the handshake (%d calls)",
             gHostCalls - callsBefore);

  // The handshake: the manifest names the plug-in and lists the exports' addresses.
  const char* manifest = x.initialize(table.c_str(), kPluginKey);
  LOAD_CHECK(manifest != nullptr && strstr(manifest, "\"appname\":\"Kestrune\"") != nullptr,
             "manifest");
  if (manifest != nullptr) {
    LOAD_CHECK(manifestNumber(manifest, "groupmsaddres") ==
                   asInt(reinterpret_cast<const void*>(x.onGroup)),
               "groupmsaddres");
    LOAD_CHECK(manifestNumber(manifest, "eventmsaddres") ==
                   asInt(reinterpret_cast<const void*>(x.onEvent)),
               "eventmsaddres");
  }
  const int dataDirCalls = gDataDirCalls;
  LOAD_CHECK(x.appStart() == 0 && gDataDirCalls == dataDirCalls + 1, "_AppStart");

  // Every other export and event kind.
  {
    HostRecord<PrivateMessageRecord> p;
    p->text68 = p.text("hello");
    p->block92 = p.block("abc");
    p->text104 = nullptr;
    p->text108 = p.text("");
    p->block112 = nullptr;
    p->text116 = p.text("t");
    p.seal();
    LOAD_CHECK(x.onPrivate(&*p) == 0 && p.unchanged(), "_OnPrivate");

    HostRecord<GuildMessageRecord> c;
    for (const char** t :
         {&c->text32, &c->text44, &c->text56, &c->text60, &c->text92, &c->text96, &c->text108,
          &c->text112, &c->text148, &c->text152, &c->text156, &c->text160})
      *t = c.text("guild");
    c->text96 = nullptr;
    c.seal();
    LOAD_CHECK(x.onGuildPush(&*c) == 0 && c.unchanged(), "_OnGuildPush");

    HostRecord<EventRecord> e;
    e->text44 = e.text("event");
    e->text48 = nullptr;
    e->text52 = e.text("");
    e->text56 = e.text("z");
    e.seal();
    LOAD_CHECK(x.onEvent(&*e) == 0 && e.unchanged(), "_OnEvent");

    HostRecord<PluginMessageRecord> m;
    m->text0 = m.text("a");
    m->text4 = nullptr;
    m->text8 = m.text("b");
    m->replyText = m.text("reply text");
    m.seal();
    const char* reply = x.onPluginMessage(&*m);
    LOAD_CHECK(reply != nullptr && reply != m->replyText && strcmp(reply, "reply text") == 0,
               "_OnPluginMessage");
    LOAD_CHECK(m.unchanged(), "the host's plug-in message changed");
    HostRecord<PluginMessageRecord> n;
    n->text0 = n->text4 = n->text8 = n->replyText = nullptr;
    n.seal();
    LOAD_CHECK(x.onPluginMessage(&*n) == nullptr, "_OnPluginMessage with no fourth text");

    const char* ticket = x.getTicket(1, 2, "ticket");
    const char* phone = x.getPhoneVefCode(3, 4, "code");
    LOAD_CHECK(ticket != nullptr && *ticket == 0 && phone != nullptr && *phone == 0,
               "_GetTicket, _GetPhoneVefCode");
    LOAD_CHECK(x.controlPanel() == 0 && x.appEnd() == 0, "_ControlPanel, _AppEnd");
  }

  // Group messages on the host's own thread (the one that loads and unloads), then on T more.
  {
    std::vector<Owed> owed;
    for (const char* list : {kAccountList, kBareWordList}) {
      tAccountList = list;
      HostRecord<GroupMessageRecord> g;
      fillGroup(g, 10003, 10003, 777, "Kestrune");
      LOAD_CHECK(x.onGroup(&*g) == 0 && g.unchanged(), "_OnGroup on the host's thread");
      owed.push_back({10003, 777, list});
    }
    tAccountList = kAccountList;
    totals.groupMessages += 2;
    checkReplies(owed, totals);
  }
  groupThreads(x, threads, messages, totals);
  LOAD_CHECK(x.appUnload() == 0, "_AppUnload");
  lib.unload();
  LOAD_CHECK(!libraryMapped(path, inside), "the library stays mapped after unload");
}

}  // namespace

int run(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr,
            "usage: %s LIBRARY [--cycles N] [--threads T] [--messages M] "
            "[--max-bytes-per-cycle B] [--without-icu]\n",
            argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  int cycles = 200, threads = 4, messages = 8;
  double maxBytesPerCycle = 0;  // a negative bound is not checked (too few cycles to tell)
  bool withoutIcu = false;
  for (int i = 2; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--without-icu") {
      withoutIcu = true;
      i--;
      continue;
    }
    if (i + 1 >= argc) {
      fprintf(stderr, "option %s without its value\n", argv[i]);
      return 2;
    }
    if (opt == "--cycles")
      cycles = atoi(argv[i + 1]);
    else if (opt == "--threads")
      threads = atoi(argv[i + 1]);
    else if (opt == "--messages")
      messages = atoi(argv[i + 1]);
    else if (opt == "--max-bytes-per-cycle")
      maxBytesPerCycle = atof(argv[i + 1]);
    else {
      fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (cycles < 1 || threads < 1 || messages < 1) return 2;

  steadyMemoryCount();
  if (withoutIcu) {
    LOAD_CHECK(!icuMapped(), "ICU is mapped before the first load: not a host without ICU");
  }
  const std::string table = apiTable();
  Totals totals;
  // The first cycles warm up whatever the process keeps for good (thread and loader
  // bookkeeping); memory is compared from the end of the warm-up to the end.
  const int warmUp = cycles >= 20 ? 10 : 0;
  int64_t memStart = memoryInUse();
  int32_t heapsStart = heapCount();
  for (int c = 0; c < cycles; c++) {
    runCycle(path, table, threads, messages, totals);
    if (c + 1 == warmUp) {
      memStart = memoryInUse();
      heapsStart = heapCount();
    }
  }
  const int64_t memEnd = memoryInUse();
  const int32_t heapsEnd = heapCount();
  const int measured = cycles - warmUp;
  const double bytesPerCycle = static_cast<double>(memEnd - memStart) / measured;

  LOAD_CHECK(totals.replies == totals.expectedReplies, "replies");
  LOAD_CHECK(gWrongKey == 0, "host calls without the plug-in key: %d", gWrongKey.load());
  printf("group messages: %" PRId64 " on %d threads per cycle\n", totals.groupMessages, threads);
  printf("replies: %" PRId64 " (expected %" PRId64 ")\n", totals.replies, totals.expectedReplies);
  printf("cycles: %d load/unload with the handshake and every event kind\n", cycles);
  printf("memory in use: %" PRId64 " bytes after %d cycles, %" PRId64
         " bytes after %d: %.1f bytes per cycle\n",
         memStart, warmUp, memEnd, cycles, bytesPerCycle);
  if (withoutIcu) printf("ICU mapped at the end: %s\n", icuMapped() ? "yes" : "no");
  if (heapsStart >= 0) {
    printf("heaps: %d after %d cycles, %d after %d: %.2f per cycle\n", heapsStart, warmUp, heapsEnd,
           cycles, static_cast<double>(heapsEnd - heapsStart) / measured);
    LOAD_CHECK(heapsEnd <= heapsStart, "%d heaps left behind by %d cycles", heapsEnd - heapsStart,
               measured);
  }
  if (maxBytesPerCycle >= 0)
    LOAD_CHECK(bytesPerCycle <= maxBytesPerCycle,
               "memory in use grows by %.1f bytes per cycle (bound %.0f)", bytesPerCycle,
               maxBytesPerCycle);
  if (gFailures > 0) {
    printf("FAILED: %d checks\n", gFailures.load());
    return 1;
  }
  printf("ok\n");
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

// The status command end to end, as the host sees it: the built plug-in library is loaded, gets
// the handshake (初始化 with an API table text), and then receives the group message "Kestrune"
// from a logged-in account through _OnGroup, again and again. The host's 取框架QQ answers an
// account list of 1, 10 and 1,000 accounts; 发送群消息 only counts the replies. Prints
// microseconds per command (the whole export: record copy, the host calls, the JSON document,
// the time texts and the reply).
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/gbk_literal.h"
#include "bench/bench_inputs.h"
#include "devhost/plugin_library.h"
#include "devhost/stub_table.h"

namespace ks {

namespace {

using namespace devhost;

std::string gAccounts;
long gReplies = 0;
size_t gReplyBytes = 0;

const char* KS_STDCALL frameAccounts(const char* /*key*/) {
  return gAccounts.c_str();
}

const char* KS_STDCALL sendGroupMessage(const char* /*key*/, int64_t /*account*/, int64_t /*group*/,
                                        const char* text, int32_t /*flag*/) {
  gReplies++;
  gReplyBytes = text != nullptr ? strlen(text) : 0;
  return "{\"retcode\":0}";
}

uint32_t address(const void* f) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
}

double secondsNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// status_bench [plug-in library]
int run(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : KS_PLUGIN_PATH;
  PluginLibrary lib;
  std::string error;
  if (!lib.load(path, &error)) {
    fprintf(stderr, "status_bench: %s\n", error.c_str());
    return 2;
  }
  const std::string table = devhost::apiTableText({
      {KS_GBK("取框架QQ"), address(reinterpret_cast<const void*>(&frameAccounts))},
      {KS_GBK("发送群消息"), address(reinterpret_cast<const void*>(&sendGroupMessage))},
  });
  lib.exports().initialize(table.c_str(), "kestrune-bench-key");
  printf("status command through _OnGroup (%s), microseconds per command\n", path.c_str());
  {
    // The first command of the process also makes the engine's code page 936 tables.
    gAccounts = ks::bench::accountList(1, false);
    static const ByteBlock empty{1, 0};
    GroupMessageRecord r{};
    r.fromAccount = r.selfAccount = std::stoll(ks::bench::lastAccount(1));
    r.groupNumber = 20001;
    r.messageText = "Kestrune";
    r.text32 = r.text72 = "";
    r.block100 = &empty;
    const double t0 = secondsNow();
    lib.exports().onGroup(&r);
    printf("first command of the process: %.1f us\n", (secondsNow() - t0) * 1e6);
  }
  printf("%9s %10s %12s %12s\n", "accounts", "bytes", "us/command", "reply bytes");
  for (int n : {1, 10, 1000}) {
    gAccounts = ks::bench::accountList(n, false);
    const int64_t self = std::stoll(ks::bench::lastAccount(n));
    static const ByteBlock empty{1, 0};
    GroupMessageRecord r{};
    r.fromAccount = self;
    r.selfAccount = self;
    r.groupNumber = 20001;
    r.messageText = "Kestrune";
    r.text32 = "";
    r.text72 = "";
    r.block100 = &empty;
    gReplies = 0;
    long calls = 0;
    const double start = secondsNow();
    double now = start;
    do {
      for (int i = 0; i < 8; i++) lib.exports().onGroup(&r);
      calls += 8;
      now = secondsNow();
    } while (now - start < 0.5);
    if (gReplies != calls) printf("  %ld of %ld commands were answered\n", gReplies, calls);
    printf("%9d %10zu %12.1f %12zu\n", n, gAccounts.size(), (now - start) * 1e6 / calls,
           gReplyBytes);
  }
  lib.unload();
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

// The status command end to end, as the host sees it: the built plug-in library is loaded, gets
// the handshake (初始化 with an API table text), and then receives the group message "Kestrune"
// from a logged-in account through _OnGroup, again and again. The host's 取框架QQ answers an
// account list of 1, 10 and 1,000 accounts; 发送群消息 only counts the replies. The three sizes
// take turns round by round. Prints microseconds per command, the best and the median of the
// rounds (the whole export: record copy, the host calls, the JSON document, the time texts and
// the reply).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/gbk_literal.h"
#include "bench/bench_inputs.h"
#include "bench/rounds.h"
#include "devhost/plugin_library.h"
#include "devhost/stub_table.h"

namespace ks {

namespace {

using namespace devhost;

const std::string* gAccounts = nullptr;
long gReplies = 0;
size_t gReplyBytes = 0;

const char* KS_STDCALL frameAccounts(const char* /*key*/) {
  return gAccounts->c_str();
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

}  // namespace

// status_bench [--rounds N] [plug-in library]
int run(int argc, char** argv) {
  int rounds = 15;
  std::string path = KS_PLUGIN_PATH;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = atoi(argv[++i]);
    } else {
      path = argv[i];
    }
  }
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
  const int sizes[] = {1, 10, 1000};
  std::string lists[std::size(sizes)];
  GroupMessageRecord records[std::size(sizes)];
  static const ByteBlock empty{1, 0};
  for (size_t k = 0; k < std::size(sizes); k++) {
    lists[k] = ks::bench::accountList(sizes[k], false);
    GroupMessageRecord& r = records[k];
    r = GroupMessageRecord{};
    r.fromAccount = r.selfAccount = std::stoll(ks::bench::lastAccount(sizes[k]));
    r.groupNumber = 20001;
    r.messageText = "Kestrune";
    r.text32 = r.text72 = "";
    r.block100 = &empty;
  }
  {
    // The first command of the process also makes the engine's code page 936 tables.
    gAccounts = &lists[0];
    const double t0 = bench::secondsNow();
    lib.exports().onGroup(&records[0]);
    printf("first command of the process: %.1f us\n", (bench::secondsNow() - t0) * 1e6);
  }
  // Each size is one contender: a round gives each the commands that took it about 20 ms at
  // the start, and the sizes take turns round by round.
  std::vector<bench::Contender> cs;
  long calls[std::size(sizes)] = {};
  for (size_t k = 0; k < std::size(sizes); k++) {
    auto command = [&lib, &lists, &records, k] {
      gAccounts = &lists[k];
      lib.exports().onGroup(&records[k]);
    };
    const double start = bench::secondsNow();
    do {
      for (int i = 0; i < 8; i++) command();
      calls[k] += 8;
    } while (bench::secondsNow() - start < 0.02);
    const long n = calls[k];
    cs.push_back({std::to_string(sizes[k]),
                  [command, n] {
                    for (long i = 0; i < n; i++) command();
                  },
                  {},
                  static_cast<double>(n)});
  }
  gReplies = 0;
  const std::vector<bench::Timing> t = bench::interleave(rounds, cs);
  long expected = 0;
  for (long n : calls) expected += n * rounds;
  if (gReplies != expected) printf("  %ld of %ld commands were answered\n", gReplies, expected);
  printf(
      "(%d rounds, the sizes taking turns; best and median of the rounds, spread interquartile"
      " / median)\n",
      rounds);
  printf("%9s %10s %12s %12s %8s %12s\n", "accounts", "bytes", "best us", "median us", "spread",
         "reply bytes");
  for (size_t k = 0; k < std::size(sizes); k++) {
    printf("%9d %10zu %12.1f %12.1f %7.1f%% %12zu\n", sizes[k], lists[k].size(), t[k].best * 1e6,
           t[k].median * 1e6, t[k].spread * 100, gReplyBytes);
  }
  lib.unload();
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

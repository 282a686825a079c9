// The plug-in's timers and jobs at the library's end: loads a plug-in whose start arms timers
// and a job (cycle_plugin.cpp) many times over, and ends each load while the job runs, in
// turn: _AppEnd then _AppUnload; _AppUnload alone; the library unloaded with neither (Linux)
// or after _AppEnd alone (Windows, where a timer still armed keeps the library loaded). It
// checks that nothing reaches the host once _AppEnd or _AppUnload returned, that on Linux no
// thread of the library is left once _AppUnload returned, that nothing of the library stays
// mapped, and that threads, handles and memory come back to where they were after a warm-up.
//
//   kestrune-later-cycles LIBRARY [--cycles N] [--max-bytes-per-cycle B]
//
// Prints the figures and exits 0 when every check held, 1 when one failed, 2 on a bad command
// line or a library that cannot be loaded.
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gbk_literal.h"
#include "devhost/plugin_library.h"
#include "platform/platform.h"
#include "tests/load/load_check.h"
#include "tests/load/process_probe.h"

namespace ks {

namespace {

using namespace devhost;
using namespace ks::loadtest;

constexpr char kPluginKey[] = "later-cycle-key";

std::atomic<int> gLogCalls{0};
int gThreadsListedAfterJoin = 0;  // cycles where a joined thread was still listed
plat::Handle gJobRunning = nullptr;

const char* KS_STDCALL hostLog(const char*, const char* text, int32_t, int32_t) {
  ++gLogCalls;
  if (text != nullptr && strcmp(text, "job") == 0) plat::SetEvent(gJobRunning);
  return "";
}

const char* KS_STDCALL dataFolder(const char*) {
  return "";
}

std::string apiTable() {
  return "{" + tableEntry(KS_GBK("输出日志"), reinterpret_cast<const void*>(&hostLog)) + "," +
         tableEntry(KS_GBK("取插件数据目录"), reinterpret_cast<const void*>(&dataFolder)) + "}";
}

enum class Ending { kStopThenUnload, kUnloadAlone, kNeither, kStopAlone };

// Windows unmaps a library whose job is still running only once the job has returned.
bool unmappedSoon(const std::string& path, const void* inside) {
  plat::Handle pause = plat::CreateEventA(true, false);
  bool mapped = libraryMapped(path, inside);
  for (int i = 0; mapped && i < 500; i++) {
    plat::WaitForSingleObject(pause, 10);
    mapped = libraryMapped(path, inside);
  }
  plat::CloseHandle(pause);
  return !mapped;
}

void runCycle(const std::string& path, const std::string& table, Ending ending) {
  const int32_t threadsBefore = threadCount();
  PluginLibrary lib;
  loadOrExit(lib, path);
  const PluginExports& x = lib.exports();
  const void* inside = reinterpret_cast<const void*>(x.onGroup);
  x.initialize(table.c_str(), kPluginKey);
  plat::ResetEvent(gJobRunning);
  LOAD_CHECK(x.appStart() == 0, "_AppStart");
  LOAD_CHECK(plat::WaitForSingleObject(gJobRunning, 20000) == plat::kWaitObject0,
             "the job did not start");
  if (ending == Ending::kStopAlone) x.appEnd();
  if (ending == Ending::kStopThenUnload) {
    x.appEnd();
    const int calls = gLogCalls;
    x.appUnload();
    LOAD_CHECK(gLogCalls == calls, "%d host calls after _AppEnd", gLogCalls - calls);
  }
  if (ending == Ending::kStopThenUnload || ending == Ending::kUnloadAlone) {
    if (ending == Ending::kUnloadAlone) x.appUnload();
    const int calls = gLogCalls;
    plat::Handle pause = plat::CreateEventA(true, false);
    if (!plat::kWindowsBuild) {
      // A joined thread has left the library; the system lists it a moment longer, until it
      // is reaped.
      int32_t left = threadCount() - threadsBefore;
      if (left > 0) gThreadsListedAfterJoin++;
      for (int i = 0; left > 0 && i < 1000; i++) {
        plat::WaitForSingleObject(pause, 1);
        left = threadCount() - threadsBefore;
      }
      LOAD_CHECK(left == 0, "%d threads left after _AppUnload", left);
    }
    plat::WaitForSingleObject(pause, 2);
    plat::CloseHandle(pause);
    LOAD_CHECK(gLogCalls == calls, "%d host calls after _AppUnload", gLogCalls - calls);
  }
  lib.unload();
  LOAD_CHECK(unmappedSoon(path, inside), "the library is still mapped");
}

struct Figures {
  int32_t threads, handles;
  int64_t bytes;
};

Figures figures() {
  return {threadCount(), handleCount(), memoryInUse()};
}

}  // namespace

}  // namespace ks

int main(int argc, char** argv) {
  using namespace ks;
  if (argc < 2) {
    fprintf(stderr,
            "usage: kestrune-later-cycles LIBRARY [--cycles N] [--max-bytes-per-cycle B]\n");
    return 2;
  }
  const std::string path = argv[1];
  int cycles = 300;
  int64_t maxBytesPerCycle = -1;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "--cycles") == 0) {
      cycles = atoi(argv[i + 1]);
    } else if (strcmp(argv[i], "--max-bytes-per-cycle") == 0) {
      maxBytesPerCycle = atoll(argv[i + 1]);
    } else {
      fprintf(stderr, "unknown option %s\n", argv[i]);
      return 2;
    }
  }
  steadyMemoryCount();
  gJobRunning = plat::CreateEventA(true, false);
  const std::string table = apiTable();
  const Ending endings[] = {Ending::kStopThenUnload, Ending::kUnloadAlone,
                            plat::kWindowsBuild ? Ending::kStopAlone : Ending::kNeither};
  const int warmUp = cycles < 30 ? cycles / 3 : 10;
  const Figures start = figures();
  Figures warm = start;
  for (int i = 0; i < cycles; i++) {
    if (i == warmUp) warm = figures();
    runCycle(path, table, endings[i % 3]);
  }
  const Figures end = figures();
  const int measured = cycles - warmUp;
  const double bytesPerCycle =
      measured > 0 ? static_cast<double>(end.bytes - warm.bytes) / measured : 0.0;
  printf("cycles: %d (each ending in turn: _AppEnd and _AppUnload, _AppUnload alone, %s)\n", cycles,
         plat::kWindowsBuild ? "_AppEnd alone" : "neither");
  printf("threads: %d at start, %d after %d cycles, %d at the end\n", start.threads, warm.threads,
         warmUp, end.threads);
  printf("handles: %d at start, %d after %d cycles, %d at the end\n", start.handles, warm.handles,
         warmUp, end.handles);
  printf("memory in use: %+" PRId64 " bytes over %d cycles after the warm-up (%.1f per cycle)\n",
         end.bytes - warm.bytes, measured, bytesPerCycle);
  printf("host log calls: %d\n", gLogCalls.load());
  if (!plat::kWindowsBuild) {
    printf("cycles where a joined thread was listed for a moment after _AppUnload: %d\n",
           gThreadsListedAfterJoin);
  }
  // The system's own pool may keep a few idle threads of its own (Windows); ours are joined.
  LOAD_CHECK(end.threads <= warm.threads + (plat::kWindowsBuild ? 4 : 0), "threads grew");
  LOAD_CHECK(end.handles <= warm.handles + (plat::kWindowsBuild ? 8 : 0), "handles grew");
  if (maxBytesPerCycle >= 0) {
    LOAD_CHECK(bytesPerCycle <= static_cast<double>(maxBytesPerCycle),
               "%.1f bytes per cycle, more than %" PRId64, bytesPerCycle, maxBytesPerCycle);
  }
  plat::CloseHandle(gJobRunning);
  if (gFailures > 0) {
    printf("FAILED: %d checks\n", gFailures.load());
    return 1;
  }
  printf("every check held\n");
  return 0;
}

#include "devhost/plugin_life.h"

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devhost/console.h"
#include "devhost/moved_clock.h"

namespace ks {

namespace devhost {

namespace {

std::atomic<uint32_t> gHostThread{0};
std::atomic<int> gInExport{0};
std::atomic<LifePhase> gPhase{LifePhase::kRunning};
std::atomic<int> gFaults{0};
FILE* gConsole = nullptr;
FILE* gErrors = nullptr;
std::vector<uint32_t> gThreadBase;  // the threads running before the library was loaded
// How long a thread that is still listed after _AppUnload is looked for again (20 × 10 ms).
constexpr int kThreadLooks = 20;
constexpr int kThreadLookMs = 10;

std::vector<plat::ThreadEntry> runningThreads() {
  std::vector<plat::ThreadEntry> threads(64);
  for (;;) {
    const int n = plat::ListProcessThreads(threads.data(), static_cast<int>(threads.size()));
    if (n < 0) return {};
    if (static_cast<size_t>(n) <= threads.size()) {
      threads.resize(static_cast<size_t>(n));
      return threads;
    }
    threads.resize(static_cast<size_t>(n) + 16);
  }
}

// "thread N" for the fault lines, with what the system tells of it.
std::string describeThread(const plat::ThreadEntry& t) {
  std::string text = "thread " + std::to_string(t.id);
  if (t.name[0] != 0) text += std::string(" (named ") + t.name + ")";
  plat::AddressOrigin origin{};
  if (t.startAddress != 0 && plat::FindAddressOrigin(t.startAddress, &origin)) {
    char at[64];
    snprintf(at, sizeof at, "+0x%" PRIxPTR, origin.offset);
    text += std::string(" started at ") + origin.module + at;
    if (origin.symbol[0] != 0) text += std::string(" (after ") + origin.symbol + ")";
  }
  return text;
}

// The file name of a module path, lower case.
std::string fileNameOf(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != 0; p++) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower;
}

// Windows: whether the thread was started in the library module, or through the C runtime,
// which starts std::thread's threads (the plug-in's own, when new since load); a thread of
// a system pool starts elsewhere.
bool startedByPlugin(const plat::ThreadEntry& t, const void* moduleAddress) {
  if (!plat::kWindowsBuild) return true;
  plat::AddressOrigin start{}, module{};
  if (t.startAddress == 0 || !plat::FindAddressOrigin(t.startAddress, &start)) return false;
  if (plat::FindAddressOrigin(reinterpret_cast<uintptr_t>(moduleAddress), &module) &&
      strcmp(start.module, module.module) == 0) {
    return true;
  }
  const std::string name = fileNameOf(start.module);
  return name == "msvcrt.dll" || name == "ucrtbase.dll";
}

}  // namespace

void beginPluginLife(FILE* console, FILE* errors) {
  gHostThread.store(plat::GetCurrentThreadId());
  gInExport.store(0);
  gPhase.store(LifePhase::kRunning);
  gFaults.store(0);
  gConsole = console;
  gErrors = errors;
}

void setLifePhase(LifePhase phase) {
  gPhase.store(phase);
}

LifePhase lifePhase() {
  return gPhase.load();
}

InExportCall::InExportCall() {
  gInExport.fetch_add(1);
}

InExportCall::~InExportCall() {
  gInExport.fetch_sub(1);
}

void notePluginHostCall(const RecordedCall& call) {
  const uint32_t thread = plat::GetCurrentThreadId();
  const bool hostThread = thread == gHostThread.load();
  const std::string who =
      hostThread ? std::string("the host's thread") : "thread " + std::to_string(thread);
  if (clockMoved()) {
    print(gConsole, "clock: %s: %s (%s)\n", dateTimeText(clockNow()).c_str(), call.name.c_str(),
          who.c_str());
  }
  const LifePhase phase = gPhase.load();
  if (phase == LifePhase::kRunning || (hostThread && gInExport.load() > 0)) return;
  gFaults.fetch_add(1);
  const char* when = phase == LifePhase::kStopped     ? "after _AppEnd returned (the plug-in is "
                                                        "stopped until the next _AppStart)"
                     : phase == LifePhase::kUnloading ? "after _AppUnload returned"
                                                      : "after the library was unloaded";
  const char* what = phase == LifePhase::kStopped
                         ? "a timer or job outlived the stop: _AppEnd must cancel what is pending "
                           "and wait for what runs"
                         : "nothing of the plug-in may call the host once _AppUnload returned: "
                           "end every thread and timer in _AppUnload, not in a static destructor";
  print(gErrors, "kestrune-host: FAULT: the plug-in called %s %s, from %s%s; %s\n",
        call.name.c_str(), when, who.c_str(),
        hostThread ? " outside an export call" : ", not the host's thread in an export call", what);
}

int outlivingFaultCount() {
  return gFaults.load();
}

void takeThreadBase() {
  gThreadBase.clear();
  for (const plat::ThreadEntry& t : runningThreads()) gThreadBase.push_back(t.id);
}

namespace {

// The plug-in's threads among those running now: started since the load, by the plug-in.
std::vector<plat::ThreadEntry> pluginThreads(const void* moduleAddress) {
  std::vector<plat::ThreadEntry> out;
  for (const plat::ThreadEntry& t : runningThreads()) {
    bool old = false;
    for (uint32_t id : gThreadBase) old = old || id == t.id;
    if (!old && startedByPlugin(t, moduleAddress)) out.push_back(t);
  }
  return out;
}

}  // namespace

int reportThreadsLeft(const void* moduleAddress, const char* exportName) {
  // A thread the plug-in has just joined may still be listed for a moment after the join
  // returned (Linux lists it until the system has released it): look again for a short while
  // before naming one.
  std::vector<plat::ThreadEntry> threads = pluginThreads(moduleAddress);
  for (int look = 0; look < kThreadLooks && !threads.empty(); look++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kThreadLookMs));
    threads = pluginThreads(moduleAddress);
  }
  int left = 0;
  for (const plat::ThreadEntry& t : threads) {
    left++;
    gFaults.fetch_add(1);
    print(gErrors,
          "kestrune-host: FAULT: a thread the plug-in started still runs after %s returned: "
          "%s; the host may unload the library now, under the running thread (a thread left for "
          "a static destructor to join hangs the Windows host): stop and join it in %s\n",
          exportName, describeThread(t).c_str(), exportName);
  }
  return left;
}

}  // namespace devhost

}  // namespace ks

// A plug-in that outlives itself, for the development host's tests, one way per group
// message: "late" starts a thread that calls 输出日志 only when _AppUnload lets it go (after
// stop, from a thread not the host's); "linger" starts a worker that a static destructor
// stops and joins (so it still runs when _AppUnload has returned, and on Windows the join
// inside the loader's lock never returns); "hang-unload" makes _AppUnload never return.
#include <atomic>
#include <chrono>
#include <thread>

#include "api/host_api.h"
#include "base/plugin_parts.h"
#include "plugin/plugin.h"

namespace {

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::输出日志, KS_GBK("晚到的日志")},
};

void pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::atomic<bool> gLetGo{false};
std::thread gLate;

// The worker that only its static destructor ends.
struct Lingering {
  std::atomic<bool> quit{false};
  std::thread worker;
  ~Lingering() {
    quit = true;
    if (worker.joinable()) worker.join();
  }
} gLingering;

std::atomic<bool> gHang{false};

int32_t onGroup(const ks::GroupMessageRecord* r) {
  const std::string m = r->messageText != nullptr ? r->messageText : "";
  if (m == "late") {
    gLate = std::thread([] {
      while (!gLetGo) pause();
      ks::HeapText logged = ks::hostApi().输出日志("late");
    });
  } else if (m == "linger") {
    gLingering.worker = std::thread([] {
      while (!gLingering.quit) pause();
    });
  } else if (m == "hang-unload") {
    gHang = true;
  }
  return 0;
}

void unload() {
  gLetGo = true;
  if (gLate.joinable()) gLate.join();
  while (gHang) pause();
}

const ks::PluginPart kPart = {nullptr, nullptr, &unload};
const bool kRegistered = ks::registerPluginPart(&kPart);

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Outliving",
                 .author = "tests",
                 .description = "outlives stop and unload",
                 .version = "1",
                 .permissions = kPermissions},
    .handlers = {.group = &onGroup},
};

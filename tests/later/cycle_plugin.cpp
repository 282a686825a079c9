// A plug-in whose start arms a timer an hour off, one every 10 ms that logs "tick", one
// each day at 08:00 and a job that logs "job" and then keeps running for a few milliseconds:
// the library the unload cycles load and unload with all of it under way.
#include "api/host_api.h"
#include "later/later.h"
#include "platform/platform.h"
#include "plugin/plugin.h"

namespace {

using namespace std::chrono_literals;

void armEverything() {
  ks::runAfter(1h, [] {});
  ks::runEvery(10ms, [] { ks::hostApi().输出日志("tick"); });
  ks::runDaily({8, 0}, [] {});
  ks::runInBackground(
      [] {
        ks::hostApi().输出日志("job");
        ks::plat::Handle pause = ks::plat::CreateEventA(true, false);
        ks::plat::WaitForSingleObject(pause, 5);
        ks::plat::CloseHandle(pause);
      },
      "cycle job");
}

constexpr ks::PermissionRequest kAsks[] = {{ks::permission::输出日志, KS_GBK("任务的记录")}};

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "LaterCycle",
                 .author = "Kestrune",
                 .description = "timers and a job at each unload",
                 .version = "1.0",
                 .permissions = kAsks},
    .handlers = {},
    .lifecycle = {.start = &armEverything},
};

#include "devhost/time_limit.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "devhost/call_timeout.h"
#include "devhost/console.h"
#include "devhost/exit_codes.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

// The run is one long call to the watch of devhost/call_timeout.h, so both bounds are kept
// by one mechanism; the place is noted apart, since it changes while the run goes on.
std::mutex gPlaceMutex;
std::string gPlace;
int64_t gSeconds = 0;
std::unique_ptr<CallTimeout> gWatch;

void onTimeLimit(void*, const std::string&) {
  std::string place;
  {
    std::lock_guard<std::mutex> lock(gPlaceMutex);
    place = gPlace;
  }
  const int status = exitCode(Exit::kTimeLimit);
  print(stderr,
        "kestrune-host: TIME LIMIT: the run took longer than %lld s, %s; the plug-in may wait "
        "for something that never comes or run in a loop\nkestrune-host: the run ends here "
        "(exit status %d); --time-limit SECONDS (the script line time-limit) sets the limit, "
        "0 for none\n",
        static_cast<long long>(gSeconds),
        place.empty() ? "between calls into the plug-in" : place.c_str(), status);
  plat::TerminateProcess(plat::GetCurrentProcess(), static_cast<uint32_t>(status));
}

}  // namespace

void startTimeLimit(int64_t seconds) {
  if (seconds <= 0) return;
  gSeconds = seconds;
  gWatch = std::make_unique<CallTimeout>(static_cast<int>(seconds), &onTimeLimit, nullptr);
  gWatch->begin("the run");
}

void noteTimeLimitPlace(const std::string& place) {
  std::lock_guard<std::mutex> lock(gPlaceMutex);
  gPlace = place;
}

void stopTimeLimit() {
  gWatch.reset();
}

}  // namespace devhost

}  // namespace ks

#include "devhost/time_limit.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "devhost/console.h"
#include "devhost/exit_codes.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

struct Watchdog {
  std::mutex mutex;
  std::condition_variable stopped;
  bool stop = false;
  std::string place;
  std::thread thread;
};

Watchdog& watchdog() {
  static Watchdog w;
  return w;
}

void watch(int64_t seconds) {
  Watchdog& w = watchdog();
  std::unique_lock<std::mutex> lock(w.mutex);
  if (w.stopped.wait_for(lock, std::chrono::seconds(seconds), [&w] { return w.stop; })) return;
  const int status = exitCode(Exit::kTimeLimit);
  print(stderr,
        "kestrune-host: TIME LIMIT: the run took longer than %lld s, %s; the plug-in may wait "
        "for something that never comes or run in a loop\nkestrune-host: the run ends here "
        "(exit status %d); --time-limit SECONDS (the script line time-limit) sets the limit, "
        "0 for none\n",
        static_cast<long long>(seconds),
        w.place.empty() ? "between calls into the plug-in" : w.place.c_str(), status);
  plat::TerminateProcess(plat::GetCurrentProcess(), static_cast<uint32_t>(status));
}

}  // namespace

void startTimeLimit(int64_t seconds) {
  if (seconds <= 0) return;
  Watchdog& w = watchdog();
  w.stop = false;
  w.thread = std::thread(watch, seconds);
}

void noteTimeLimitPlace(const std::string& place) {
  Watchdog& w = watchdog();
  std::lock_guard<std::mutex> lock(w.mutex);
  w.place = place;
}

void stopTimeLimit() {
  Watchdog& w = watchdog();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.stop = true;
  }
  w.stopped.notify_all();
  if (w.thread.joinable()) w.thread.join();
}

}  // namespace devhost

}  // namespace ks

// The bound on each call into the plug-in (an export call, the library's load and unload, the
// clock's settle routine): a watch thread of its own sees a call that does not return within
// the bound and calls the time-out routine on that thread, which reports the call and ends
// the process — the run ends instead of hanging in a stuck plug-in.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace ks {

namespace devhost {

class CallTimeout {
 public:
  // onTimeout(context, what) must end the process; it runs on the watch thread while the
  // call is still stuck. seconds 0 watches nothing (and starts no thread).
  using OnTimeout = void (*)(void* context, const std::string& what);
  CallTimeout(int seconds, OnTimeout onTimeout, void* context);
  ~CallTimeout();
  CallTimeout(const CallTimeout&) = delete;
  CallTimeout& operator=(const CallTimeout&) = delete;

  // A call, described as the report names it, begins; end() when it returned. Calls do not
  // nest: a call's begin replaces the one before.
  void begin(const std::string& what);
  void end();
  int seconds() const { return seconds_; }

 private:
  void watch();

  const int seconds_;
  OnTimeout onTimeout_;
  void* context_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  bool inCall_ = false;
  uint64_t call_ = 0;  // counts the calls begun
  std::string what_;
  std::chrono::steady_clock::time_point deadline_;
  std::thread thread_;
};

}  // namespace devhost

}  // namespace ks

// Work for later that belongs to the plug-in, in the author's style: a function run once after
// a delay, every interval or every day at a local time of day (timers), or now on a background
// worker (a job). Each call gives a LaterHandle that cancels it. Its end is the plug-in's end:
// at _AppEnd every pending timer and queued job is dropped and every running one waited for,
// so nothing runs after stop returns; at _AppUnload the same, and no thread of the library's
// is left. Time is read through ks::localNowMs() (author/clock.h): on the development host its
// moved clock, which runs what is due when the host moves it. Every function here is safe
// from any thread, a callback included. Link Kestrune::later.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "author/utf8.h"

namespace ks {

// A timer or a job as armed: copy it freely, it only names it. An empty handle (nothing was
// armed: the plug-in is not started, or the arguments are out of range) cancels nothing.
class LaterHandle {
 public:
  LaterHandle() = default;
  // Drops the timer or the queued job; true when a run was still to come (a repeating timer
  // whose callback runs now counts: it does not come again). A callback under way goes on:
  // cancel does not wait for it, so a callback may cancel its own timer.
  bool cancel() const;
  // Whether a run is still to come.
  bool pending() const;
  explicit operator bool() const { return id_ != 0; }

 private:
  friend class LaterAccess;
  explicit LaterHandle(uint32_t id) : id_(id) {}
  uint32_t id_ = 0;
};

// A local time of day: hour 0-23, minute 0-59.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
};

// What a timer or a job runs. It may call host functions (as the account it names: capture
// the receiving account from the event that armed it) and use the author's layer. An
// exception it lets out, or a crash, ends the process as a handler's does.
using LaterFunction = std::function<void()>;

// Runs fn once, delay from now (a delay of 0 or less: as soon as possible).
LaterHandle runAfter(std::chrono::milliseconds delay, LaterFunction fn);
// Runs fn every interval (more than 0), the first time one interval from now.
LaterHandle runEvery(std::chrono::milliseconds interval, LaterFunction fn);
// Runs fn every day at the local time at, the first time at its next coming.
LaterHandle runDaily(TimeOfDay at, LaterFunction fn);
// Runs fn now on the plug-in's background worker (jobs run one at a time, in the order queued), so
// a handler can return at once and make a slow host call there. name (UTF-8) names the job
// in the host's log when stop waits for it longer than the wait bound.
LaterHandle runInBackground(LaterFunction fn, Utf8View name = "job");

// How long stop and unload wait for a running callback before they name it in the host's
// log through 输出日志 (the plug-in asks for that permission to have it shown); the wait then
// goes on, since the library must not be unmapped under a running job. 10 s unless set.
void setLaterWaitBound(std::chrono::milliseconds bound);
std::chrono::milliseconds laterWaitBound();

}  // namespace ks

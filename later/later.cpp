// The timers and jobs of later/later.h. One state for the library, under one lock: the timers
// in due order (ties in arming order), the queued jobs, and the callbacks under way. Jobs run
// one at a time on the thread pool's work object, timers on its timer object, armed for the
// earliest due timer; with the development host's moved clock the timers run in its settle routine
// instead, on the host's thread. Callbacks run without the lock. A plug-in part
// (base/plugin_parts.h): start, stop and unload come from the exports.
#include "later/later.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

#include "api/host_api.h"
#include "author/clock.h"
#include "author/detail/calendar.h"
#include "author/host_calls.h"
#include "author/utf8.h"
#include "base/plugin_parts.h"
#include "platform/platform.h"

namespace ks {

// Makes handles for the state below.
class LaterAccess {
 public:
  static LaterHandle handle(uint32_t id) { return LaterHandle(id); }
};

namespace {

constexpr int64_t kDayMs = int64_t{24} * 60 * 60 * 1000;

enum class Kind : uint8_t { kOnce, kEvery, kDaily, kJob };

struct Entry {
  uint32_t id = 0;
  uint64_t order = 0;  // arming order, for timers due at the same time
  Kind kind = Kind::kOnce;
  int64_t dueMs = 0;  // local time (ks::localNowMs)
  int64_t periodMs = 0;
  LaterFunction fn;
  std::string name;
  bool cancelled = false;  // cancelled while it runs: a repeating timer does not come again
};

struct State {
  plat::CriticalSection lock{};
  plat::Handle changed = nullptr;  // manual reset: set when a callback returned
  plat::Handle work = nullptr;     // the pool's objects, made on first use
  plat::Handle timer = nullptr;
  std::vector<Entry*> timers;  // by (dueMs, order)
  std::vector<Entry*> jobs;    // in the order queued
  std::vector<Entry*> running;
  bool workQueued = false;  // the worker is submitted: it takes every job queued
  bool started = false;
  std::atomic<bool> ended{false};    // unloaded: nothing is armed any more
  const ClockLink* moved = nullptr;  // the development host's clock, while attached
  uint32_t nextId = 1;
  uint64_t nextOrder = 1;
  int64_t boundMs = 10000;
};

// Never destroyed: the unload clean-up may run after the library's static destructors, and
// unload leaves the lists empty.
alignas(State) unsigned char gStorage[sizeof(State)];
State& gState = *new (gStorage) State;

// Windows keeps the library loaded for each pool object it made with the library named
// (Wine: for the object's whole life), so a library the host unloads without _AppEnd or
// _AppUnload goes only once its objects are closed: there the objects are closed as soon as
// they have nothing left to do. The Linux pool's threads are joined when the last object
// closes from outside the pool, so there they live until stop.
constexpr bool kCloseWhenIdle = plat::kWindowsBuild;

class Locked {
 public:
  Locked() { plat::EnterCriticalSection(&gState.lock); }
  ~Locked() { plat::LeaveCriticalSection(&gState.lock); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;
};

// The callback, where an exception it lets out ends the process as a handler's does.
void runCallback(const LaterFunction& fn) noexcept {
  fn();
}

void insertTimer(Entry* e) {
  auto later = [](const Entry* a, const Entry* b) {
    return a->dueMs != b->dueMs ? a->dueMs < b->dueMs : a->order < b->order;
  };
  gState.timers.insert(std::upper_bound(gState.timers.begin(), gState.timers.end(), e, later), e);
}

// Arms the pool's timer for the earliest due timer (real clock only). Under the lock.
void armPoolTimer() {
  if (gState.moved != nullptr || gState.timer == nullptr) return;
  if (gState.timers.empty()) {
    plat::SetThreadpoolTimer(gState.timer, -1);
    return;
  }
  plat::SetThreadpoolTimer(gState.timer,
                           std::max<int64_t>(0, gState.timers.front()->dueMs - localNowMs()));
}

void dropRunning(Entry* e) {
  gState.running.erase(std::find(gState.running.begin(), gState.running.end(), e));
  plat::SetEvent(gState.changed);
}

// Runs the earliest timer, due by now; under the lock, which it leaves while the callback
// runs. A repeating one is armed again: on the moved clock once for each time it was due,
// on the real clock at its next time to come (a run missed while the computer slept is
// dropped).
void runFirstTimer(int64_t now) {
  Entry* e = gState.timers.front();
  gState.timers.erase(gState.timers.begin());
  gState.running.push_back(e);
  plat::LeaveCriticalSection(&gState.lock);
  runCallback(e->fn);
  plat::EnterCriticalSection(&gState.lock);
  dropRunning(e);
  if (e->kind == Kind::kOnce || e->cancelled || !gState.started) {
    delete e;
    return;
  }
  e->dueMs += e->periodMs;
  if (gState.moved == nullptr && e->dueMs <= now) {
    e->dueMs += (now - e->dueMs) / e->periodMs * e->periodMs + e->periodMs;
  }
  insertTimer(e);
}

void KS_STDCALL onPoolTimer(void*, void*, plat::Handle) {
  Locked hold;
  while (gState.started && gState.moved == nullptr && !gState.timers.empty()) {
    const int64_t now = localNowMs();
    if (gState.timers.front()->dueMs > now) break;
    runFirstTimer(now);
  }
  armPoolTimer();
  if (kCloseWhenIdle && gState.timers.empty() && gState.timer != nullptr) {
    plat::CloseThreadpoolTimer(gState.timer);
    gState.timer = nullptr;
  }
}

// The worker: the queued jobs one after another, until none is left.
void KS_STDCALL onPoolWork(void*, void*, plat::Handle) {
  Locked hold;
  while (!gState.jobs.empty()) {
    Entry* e = gState.jobs.front();
    gState.jobs.erase(gState.jobs.begin());
    gState.running.push_back(e);
    plat::LeaveCriticalSection(&gState.lock);
    runCallback(e->fn);
    plat::EnterCriticalSection(&gState.lock);
    dropRunning(e);
    delete e;
  }
  gState.workQueued = false;
  plat::SetEvent(gState.changed);
  if (kCloseWhenIdle && gState.work != nullptr) {
    plat::CloseThreadpoolWork(gState.work);
    gState.work = nullptr;
  }
}

// The development host moved its clock: every timer due runs in order, on this thread, and
// the jobs queued or running are waited for, until nothing is due and no job is left.
void KS_STDCALL settle() {
  Locked hold;
  while (gState.started) {
    if (!gState.timers.empty() && gState.timers.front()->dueMs <= localNowMs()) {
      runFirstTimer(0);
      continue;
    }
    if (gState.jobs.empty() && gState.running.empty()) break;
    plat::ResetEvent(gState.changed);
    plat::LeaveCriticalSection(&gState.lock);
    plat::WaitForSingleObject(gState.changed, plat::kInfinite);
    plat::EnterCriticalSection(&gState.lock);
  }
}

plat::Handle libraryModule() {
  return plat::ModuleOfAddress(reinterpret_cast<const void*>(&settle));
}

// Names each callback that still runs in the host's log.
void logRunning(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string line = Utf8View(u8"插件停止时仍在运行：").str() + name +
                             Utf8View(u8"（已等 ").str() + std::to_string(gState.boundMs) +
                             Utf8View(u8" 毫秒，继续等待它返回）").str();
    callHost(&HostApi::输出日志, line);
  }
}

// Waits until no callback runs; past the bound, names the ones left and waits on.
void waitForRunning() {
  bool named = false;
  for (;;) {
    std::vector<std::string> names;
    {
      Locked hold;
      if (gState.running.empty() && !gState.workQueued) return;
      plat::ResetEvent(gState.changed);
      if (!named) {
        for (const Entry* e : gState.running) {
          names.push_back(e->name + " #" + std::to_string(e->id));
        }
      }
    }
    const uint32_t bound = named ? plat::kInfinite : static_cast<uint32_t>(gState.boundMs);
    if (plat::WaitForSingleObject(gState.changed, bound) == plat::kWaitTimeout && !named) {
      logRunning(names);
      named = true;
    }
  }
}

void dropPending() {
  for (Entry* e : gState.timers) delete e;
  gState.timers.clear();
  for (Entry* e : gState.jobs) delete e;
  gState.jobs.clear();
}

void start(const char*) {
  Locked hold;
  if (gState.ended || gState.started) return;
  if (gState.changed == nullptr) gState.changed = plat::CreateEventA(true, false);
  gState.started = true;
  const ClockLink* link = clockLink();
  if (link != nullptr && link->size >= sizeof(ClockLink) && link->attachSettle != nullptr) {
    gState.moved = link;
    link->attachSettle(&settle);
  }
}

// Stops arming, detaches from the moved clock and drops what is pending. True when the
// plug-in was started.
bool endArming() {
  const ClockLink* link = nullptr;
  {
    Locked hold;
    if (!gState.started) return false;
    gState.started = false;
    link = gState.moved;
    gState.moved = nullptr;
    dropPending();
    if (gState.timer != nullptr) plat::SetThreadpoolTimer(gState.timer, -1);
  }
  if (link != nullptr) link->attachSettle(nullptr);
  return true;
}

// The pool's objects, taken from the state: no callback closes them any more.
struct PoolObjects {
  plat::Handle work, timer;
};
PoolObjects takePoolObjects() {
  Locked hold;
  const PoolObjects taken = {gState.work, gState.timer};
  gState.work = nullptr;
  gState.timer = nullptr;
  gState.workQueued = false;
  return taken;
}

// Drops what is pending, waits for what runs and closes the pool's objects (the Linux pool
// then joins its threads): nothing of the plug-in's runs when it returns.
void stop() {
  if (!endArming()) return;
  waitForRunning();
  const PoolObjects pool = takePoolObjects();
  if (pool.work != nullptr) {
    plat::WaitForThreadpoolWorkCallbacks(pool.work, true);
    plat::CloseThreadpoolWork(pool.work);
  }
  if (pool.timer != nullptr) {
    plat::WaitForThreadpoolTimerCallbacks(pool.timer, true);
    plat::CloseThreadpoolTimer(pool.timer);
  }
}

// The library's end: as stop. In the unload clean-up on Windows the loader's lock is held, so
// nothing is waited for: the pool holds the library while its objects have work, so no
// callback runs now, and the objects are closed without waiting.
void unload() {
  if (!endingInCleanUp() || !plat::kWindowsBuild) {
    stop();
  } else {
    endArming();
    const PoolObjects pool = takePoolObjects();
    if (pool.work != nullptr) plat::CloseThreadpoolWork(pool.work);
    if (pool.timer != nullptr) plat::CloseThreadpoolTimer(pool.timer);
  }
  Locked hold;
  gState.ended = true;
  if (gState.changed != nullptr) plat::CloseHandle(gState.changed);
  gState.changed = nullptr;
  std::vector<Entry*>().swap(gState.timers);
  std::vector<Entry*>().swap(gState.jobs);
  std::vector<Entry*>().swap(gState.running);
}

constexpr PluginPart kLaterPart = {&start, &stop, &unload};

// The part registers as the library loads, with the lock it needs from then on.
const bool gRegistered = [] {
  plat::InitializeCriticalSectionAndSpinCount(&gState.lock, 0);
  return registerPluginPart(&kLaterPart);
}();

// Files e while the plug-in is started; the pool's object it needs is made on first use.
LaterHandle arm(Entry* e) {
  Locked hold;
  if (!gState.started || e == nullptr) {
    delete e;
    return {};
  }
  e->id = gState.nextId++;
  if (gState.nextId == 0) gState.nextId = 1;
  e->order = gState.nextOrder++;
  if (e->kind == Kind::kJob) {
    if (gState.work == nullptr) {
      gState.work = plat::CreateThreadpoolWork(&onPoolWork, nullptr, libraryModule());
    }
    if (gState.work == nullptr) {
      delete e;
      return {};
    }
    gState.jobs.push_back(e);
    if (!gState.workQueued) plat::SubmitThreadpoolWork(gState.work);
    gState.workQueued = true;
  } else {
    if (gState.moved == nullptr && gState.timer == nullptr) {
      gState.timer = plat::CreateThreadpoolTimer(&onPoolTimer, nullptr, libraryModule());
      if (gState.timer == nullptr) {
        delete e;
        return {};
      }
    }
    insertTimer(e);
    armPoolTimer();
  }
  return LaterAccess::handle(e->id);
}

Entry* timerEntry(Kind kind, int64_t dueMs, int64_t periodMs, LaterFunction fn) {
  if (!fn) return nullptr;
  auto* e = new Entry;
  e->kind = kind;
  e->dueMs = dueMs;
  e->periodMs = periodMs;
  e->fn = std::move(fn);
  e->name = kind == Kind::kOnce ? "runAfter" : kind == Kind::kEvery ? "runEvery" : "runDaily";
  return e;
}

template <class List>
Entry* findIn(const List& list, uint32_t id) {
  for (Entry* e : list) {
    if (e->id == id) return e;
  }
  return nullptr;
}

}  // namespace

bool LaterHandle::cancel() const {
  if (id_ == 0 || gState.ended) return false;
  Locked hold;
  if (Entry* e = findIn(gState.timers, id_)) {
    gState.timers.erase(std::find(gState.timers.begin(), gState.timers.end(), e));
    delete e;
    return true;
  }
  if (Entry* e = findIn(gState.jobs, id_)) {
    gState.jobs.erase(std::find(gState.jobs.begin(), gState.jobs.end(), e));
    delete e;
    return true;
  }
  if (Entry* e = findIn(gState.running, id_)) {
    const bool comesAgain = !e->cancelled && e->kind != Kind::kOnce && e->kind != Kind::kJob;
    e->cancelled = true;
    return comesAgain;
  }
  return false;
}

bool LaterHandle::pending() const {
  if (id_ == 0 || gState.ended) return false;
  Locked hold;
  if (findIn(gState.timers, id_) != nullptr || findIn(gState.jobs, id_) != nullptr) return true;
  const Entry* e = findIn(gState.running, id_);
  return e != nullptr && !e->cancelled && e->kind != Kind::kOnce && e->kind != Kind::kJob;
}

LaterHandle runAfter(std::chrono::milliseconds delay, LaterFunction fn) {
  if (gState.ended) return {};
  const int64_t due = localNowMs() + std::max<int64_t>(0, delay.count());
  return arm(timerEntry(Kind::kOnce, due, 0, std::move(fn)));
}

LaterHandle runEvery(std::chrono::milliseconds interval, LaterFunction fn) {
  if (gState.ended || interval.count() <= 0) return {};
  const int64_t due = localNowMs() + interval.count();
  return arm(timerEntry(Kind::kEvery, due, interval.count(), std::move(fn)));
}

LaterHandle runDaily(TimeOfDay at, LaterFunction fn) {
  if (gState.ended || at.hour < 0 || at.hour > 23 || at.minute < 0 || at.minute > 59) return {};
  const int64_t now = localNowMs();
  const int64_t today = calendar_detail::floorDiv(now, kDayMs) * kDayMs;
  int64_t due = today + (at.hour * 60 + at.minute) * int64_t{60000};
  if (due <= now) due += kDayMs;
  return arm(timerEntry(Kind::kDaily, due, kDayMs, std::move(fn)));
}

LaterHandle runInBackground(LaterFunction fn, Utf8View name) {
  if (gState.ended || !fn) return {};
  auto* e = new Entry;
  e->kind = Kind::kJob;
  e->fn = std::move(fn);
  e->name = name.str();
  return arm(e);
}

void setLaterWaitBound(std::chrono::milliseconds bound) {
  Locked hold;
  gState.boundMs = std::clamp<int64_t>(bound.count(), 0, 0x7FFFFFFE);
}

std::chrono::milliseconds laterWaitBound() {
  Locked hold;
  return std::chrono::milliseconds(gState.boundMs);
}

}  // namespace ks

// The plug-in's timers and jobs (later/later.h) driven as the exports drive them (the plug-in
// part's start and stop), against the development host's recording host functions: on a
// moved clock of the test's own, which runs what is due when the test moves it, and on the
// real clock.
#include "later/later.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "api/host_api.h"
#include "base/plugin_parts.h"
#include "devhost/host_side.h"
#include "host/clock_link.h"
#include "platform/platform.h"

namespace ks {

namespace {

using namespace std::chrono_literals;

constexpr int64_t kMinuteMs = 60000;
constexpr int64_t kDayMs = 24 * 60 * kMinuteMs;
// 2027-01-04, 00:00 local time.
constexpr int64_t kMonday = 20822 * kDayMs;

// The moved clock: the development host's side of the clock link.
std::atomic<int64_t> gNow{kMonday};
std::atomic<ClockSettle> gSettle{nullptr};
int64_t KS_STDCALL movedNow() {
  return gNow;
}
void KS_STDCALL attachSettle(ClockSettle settle) {
  gSettle = settle;
}
const ClockLink kLink = {sizeof(ClockLink), &movedNow, &attachSettle};

// What the callbacks did, in order.
class Trace {
 public:
  void add(const std::string& s) {
    std::lock_guard<std::mutex> hold(mutex_);
    items_.push_back(s);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    out.swap(items_);
    return out;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> items_;
};

// An event the test sets and a callback waits for (or the other way round).
class Signal {
 public:
  Signal() : event_(plat::CreateEventA(true, false)) {}
  ~Signal() { plat::CloseHandle(event_); }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void set() { plat::SetEvent(event_); }
  // False when ms passed first.
  bool wait(uint32_t ms = 20000) { return plat::WaitForSingleObject(event_, ms) == 0; }

 private:
  plat::Handle event_;
};

// The plug-in started on the host's table, with the moved clock listed in it or not.
class LaterTest : public ::testing::Test {
 protected:
  void startOn(bool moved, int64_t now = kMonday + 8 * 60 * kMinuteMs) {
    devhost::HostSettings settings;
    settings.console = nullptr;
    settings.errors = nullptr;
    devhost::configureHost(settings);
    table_ = devhost::hostTableText();
    // The development host lists a clock of its own: this test's replaces it, or none.
    const std::string own = std::string("\"") + kClockLinkName + "\":";
    if (const size_t at = table_.find(own); at != std::string::npos) {
      size_t end = table_.find_first_of(",}", at);
      if (table_[end] == ',') end++;
      table_.erase(at, end - at);
      if (table_[at - 1] == ',' && table_[at] == '}') table_.erase(at - 1, 1);
    }
    if (moved) {
      gNow = now;
      table_.insert(1, std::string("\"") + kClockLinkName +
                           "\":" + std::to_string(reinterpret_cast<uintptr_t>(&kLink)) + ",");
    }
    hostApi().SetKeyAndTable(settings.pluginKey.c_str(), table_.c_str());
    startPluginParts(nullptr);
  }
  void TearDown() override {
    stopPluginParts();
    setLaterWaitBound(10s);
    hostApi().SetKeyAndTable(nullptr, nullptr);
  }
  // Moves the clock by ms and lets the plug-in settle, as the development host does.
  void advance(int64_t ms) {
    gNow += ms;
    if (ClockSettle settle = gSettle) settle();
  }
  LaterFunction note(std::string s) {
    return [this, s] { trace_.add(s); };
  }
  int logLinesWith(const std::string& part) {
    int n = 0;
    for (const devhost::RecordedCall& c : devhost::hostCalls()) {
      n += c.name == reinterpret_cast<const char*>(u8"输出日志") &&
           c.textAt(1).find(part) != std::string::npos;
    }
    return n;
  }

  std::string table_;
  Trace trace_;
};

using Names = std::vector<std::string>;

TEST_F(LaterTest, TimersRunInDueOrderTiesInArmingOrder) {
  startOn(true);
  runAfter(30s, note("once 30s"));
  runEvery(20s, note("every 20s"));
  runAfter(20s, note("once 20s"));
  runAfter(0ms, note("now"));
  runAfter(-5s, note("past"));
  advance(0);
  EXPECT_EQ(trace_.take(), (Names{"now", "past"}));
  advance(19999);
  EXPECT_TRUE(trace_.take().empty());
  // An advance over several due times runs each, the repeating timer once for each interval.
  advance(40001);
  EXPECT_EQ(trace_.take(), (Names{"every 20s", "once 20s", "once 30s", "every 20s", "every 20s"}));
}

TEST_F(LaterTest, CancelDropsWhatIsStillToRun) {
  startOn(true);
  LaterHandle a = runAfter(1s, note("a"));
  LaterHandle b = runAfter(1s, note("b"));
  LaterHandle every = runEvery(1s, note("every"));
  EXPECT_TRUE(a.pending());
  EXPECT_TRUE(a.cancel());
  EXPECT_FALSE(a.cancel());
  EXPECT_FALSE(a.pending());
  EXPECT_FALSE(LaterHandle().cancel());
  advance(1000);
  EXPECT_EQ(trace_.take(), (Names{"b", "every"}));
  EXPECT_FALSE(b.pending());  // it ran
  EXPECT_FALSE(b.cancel());
  EXPECT_TRUE(every.cancel());
  advance(5000);
  EXPECT_TRUE(trace_.take().empty());

  // A repeating timer may cancel itself from its own callback: it does not come again.
  LaterHandle self;
  int runs = 0;
  self = runEvery(1s, [&] {
    runs++;
    EXPECT_TRUE(self.cancel());
    EXPECT_FALSE(self.pending());
    EXPECT_FALSE(self.cancel());  // already cancelled: nothing more is dropped
  });
  advance(5000);
  EXPECT_EQ(runs, 1);

  // A one-off timer or a job that runs has nothing left to drop.
  LaterHandle once;
  once = runAfter(1s, [&] { EXPECT_FALSE(once.cancel()); });
  LaterHandle job;
  Signal handed, jobDone;
  job = runInBackground([&] {
    handed.wait();
    EXPECT_FALSE(job.cancel());
    jobDone.set();
  });
  handed.set();
  advance(1000);
  EXPECT_TRUE(jobDone.wait());
}

TEST_F(LaterTest, OutOfRangeAndEmptyArmNothing) {
  startOn(true);
  EXPECT_FALSE(runEvery(0ms, note("x")));
  EXPECT_FALSE(runAfter(1s, nullptr));
  EXPECT_FALSE(runInBackground(nullptr));
  for (TimeOfDay bad : {TimeOfDay{24, 0}, TimeOfDay{-1, 0}, TimeOfDay{0, 60}, TimeOfDay{0, -1}}) {
    EXPECT_FALSE(runDaily(bad, note("x"))) << bad.hour << ":" << bad.minute;
  }
  EXPECT_TRUE(runDaily({23, 59}, note("x")));
}

TEST_F(LaterTest, DailyTimeComesEachDayAcrossMidnight) {
  struct Case {
    int64_t startMinute;  // of the day, local time
    TimeOfDay at;
    int64_t firstAfterMinutes;  // when it first runs
  };
  const Case cases[] = {
      {23 * 60 + 50, {0, 10}, 20},           // after midnight: the next day
      {23 * 60 + 50, {23, 55}, 5},           // still today
      {8 * 60, {8, 0}, 24 * 60},             // armed at that very minute: tomorrow
      {0, {0, 0}, 24 * 60},                  // midnight itself
      {12 * 60 + 30, {12, 29}, 24 * 60 - 1}  // just gone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startMinute);
    startOn(true, kMonday + c.startMinute * kMinuteMs);
    runDaily(c.at, note("daily"));
    advance((c.firstAfterMinutes - 1) * kMinuteMs);
    EXPECT_TRUE(trace_.take().empty());
    advance(kMinuteMs);
    EXPECT_EQ(trace_.take().size(), 1u);
    // Then once a day, at the same time.
    advance(kDayMs - 1);
    EXPECT_TRUE(trace_.take().empty());
    advance(1);
    advance(2 * kDayMs);
    EXPECT_EQ(trace_.take().size(), 3u);
    stopPluginParts();
  }
}

TEST_F(LaterTest, JobsRunOnTheWorkerInOrderAndSettleWaitsForThem) {
  startOn(true);
  const std::thread::id host = std::this_thread::get_id();
  std::atomic<bool> offHost{true};
  for (int i = 0; i < 5; i++) {
    runInBackground([&, i] {
      offHost = offHost && std::this_thread::get_id() != host;
      trace_.add("job " + std::to_string(i));
    });
  }
  // A timer's callback may queue a job, and a job may arm a timer that is due already.
  runAfter(1s, [&] {
    runInBackground([&] {
      trace_.add("job from timer");
      runAfter(0ms, note("timer from job"));
    });
  });
  advance(1000);
  EXPECT_EQ(trace_.take(), (Names{"job 0", "job 1", "job 2", "job 3", "job 4", "job from timer",
                                  "timer from job"}));
  EXPECT_TRUE(offHost);
}

TEST_F(LaterTest, AQueuedJobCancelledNeverRuns) {
  startOn(false);
  Signal started, release;
  runInBackground([&] {
    started.set();
    release.wait();
  });
  ASSERT_TRUE(started.wait());
  LaterHandle queued = runInBackground(note("queued"));
  EXPECT_TRUE(queued.pending());
  EXPECT_TRUE(queued.cancel());
  runInBackground(note("after"));
  release.set();
  Signal last;
  runInBackground([&] { last.set(); });
  ASSERT_TRUE(last.wait());
  EXPECT_EQ(trace_.take(), (Names{"after"}));
}

TEST_F(LaterTest, StopDropsWhatIsDueAndWaitsForTheRunningJob) {
  startOn(true);
  runAfter(1s, note("due at stop"));
  runEvery(1s, note("every"));
  gNow += 5000;  // due, not yet settled
  Signal started;
  std::atomic<bool> jobReturned{false};
  runInBackground([&] {
    started.set();
    std::this_thread::sleep_for(100ms);
    runAfter(0ms, note("armed while stopping"));
    runInBackground(note("queued while stopping"));
    jobReturned = true;
  });
  runInBackground(note("queued at stop"));
  ASSERT_TRUE(started.wait());
  stopPluginParts();
  EXPECT_TRUE(jobReturned);
  EXPECT_EQ(gSettle.load(), nullptr);  // detached from the moved clock
  EXPECT_EQ(logLinesWith("job"), 0);   // within the bound: nothing logged
  // Started again, nothing of before comes back; what is armed now runs.
  startOn(true);
  EXPECT_NE(gSettle.load(), nullptr);
  runAfter(1s, note("after restart"));
  advance(kDayMs);
  EXPECT_EQ(trace_.take(), (Names{"after restart"}));
}

TEST_F(LaterTest, NothingIsArmedWhileStopped) {
  startOn(true);
  stopPluginParts();
  EXPECT_FALSE(runAfter(1s, note("x")));
  EXPECT_FALSE(runInBackground(note("x")));
  EXPECT_FALSE(runDaily({8, 0}, note("x")));
}

TEST_F(LaterTest, TheWaitBoundIsKeptWithinWhatAWaitTakes) {
  const struct {
    std::chrono::milliseconds set, kept;
  } cases[] = {
      {-5ms, 0ms},
      {0ms, 0ms},
      {250ms, 250ms},
      {std::chrono::milliseconds(0x7FFFFFFE), std::chrono::milliseconds(0x7FFFFFFE)},
      {std::chrono::hours(24 * 365), std::chrono::milliseconds(0x7FFFFFFE)},  // not infinite
  };
  for (const auto& c : cases) {
    setLaterWaitBound(c.set);
    EXPECT_EQ(laterWaitBound(), c.kept) << c.set.count();
  }
}

TEST_F(LaterTest, AJobPastTheBoundIsNamedInTheLogAndWaitedFor) {
  startOn(false);
  setLaterWaitBound(20ms);
  Signal started;
  std::atomic<bool> jobReturned{false};
  runInBackground(
      [&] {
        started.set();
        std::this_thread::sleep_for(300ms);
        jobReturned = true;
      },
      u8"慢查询");
  ASSERT_TRUE(started.wait());
  stopPluginParts();
  EXPECT_TRUE(jobReturned);
  EXPECT_EQ(logLinesWith(reinterpret_cast<const char*>(u8"慢查询")), 1);
}

TEST_F(LaterTest, OnTheRealClockTimersAndJobsRunOnThePool) {
  startOn(false);
  EXPECT_EQ(gSettle.load(), nullptr);
  Signal once, every, job;
  std::atomic<int> everyRuns{0};
  runAfter(10ms, [&] { once.set(); });
  LaterHandle repeating = runEvery(5ms, [&] {
    if (++everyRuns == 3) every.set();
  });
  runInBackground([&] { job.set(); });
  EXPECT_TRUE(once.wait());
  EXPECT_TRUE(every.wait());
  EXPECT_TRUE(job.wait());
  repeating.cancel();
  // A timer far off is dropped at stop without waiting for it.
  runAfter(1h, note("an hour"));
  stopPluginParts();
  EXPECT_TRUE(trace_.take().empty());
}

// An address no process maps; volatile so the write is not optimised away.
int* volatile gBadPointer = reinterpret_cast<int*>(16);

// A callback that lets an exception out, or crashes, ends the process as a handler does; the
// development host's fault handler reports the crash.
void crashOnWorker(bool throwIt) {
  plat::SetFaultHandler([](const plat::FaultReport& r) {
    fprintf(stderr, "fault in the job: %s\n", r.kind);
    plat::ExitProcess(9);
  });
  startPluginParts(nullptr);
  runInBackground([throwIt] {
    if (throwIt) throw std::runtime_error("thrown");
    *gBadPointer = 1;
  });
  std::this_thread::sleep_for(10s);
}

TEST_F(LaterTest, ACallbackThatCrashesOrThrowsEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  startOn(false);
  stopPluginParts();
  EXPECT_EXIT(crashOnWorker(false), ::testing::ExitedWithCode(9), "fault in the job");
  EXPECT_DEATH(crashOnWorker(true), "");
}

}  // namespace

}  // namespace ks

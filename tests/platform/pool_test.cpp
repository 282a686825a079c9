// Events and the thread pool's work and timer objects of the platform layer.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace ks {

namespace {

TEST(Event, SetResetAndTimeOut) {
  struct Case {
    bool manualReset;
    bool initial;
    uint32_t secondWait;  // what a second wait after the first gives
  };
  const Case cases[] = {
      {true, true, plat::kWaitObject0},   // a manual event stays set
      {false, true, plat::kWaitTimeout},  // an automatic one is taken by the first wait
      {true, false, plat::kWaitTimeout},  // never set: both waits run out
      {false, false, plat::kWaitTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.manualReset << c.initial);
    plat::Handle e = plat::CreateEventA(c.manualReset, c.initial);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(plat::WaitForSingleObject(e, 0), c.initial ? plat::kWaitObject0 : plat::kWaitTimeout);
    EXPECT_EQ(plat::WaitForSingleObject(e, 10), c.secondWait);
    EXPECT_TRUE(plat::SetEvent(e));
    EXPECT_TRUE(plat::ResetEvent(e));
    EXPECT_EQ(plat::WaitForSingleObject(e, 0), plat::kWaitTimeout);
    EXPECT_TRUE(plat::CloseHandle(e));
  }
}

TEST(Event, WakesAWaiterOnAnotherThread) {
  plat::Handle e = plat::CreateEventA(false, false);
  std::atomic<uint32_t> got{1};
  std::thread waiter([&] { got = plat::WaitForSingleObject(e, plat::kInfinite); });
  plat::SetEvent(e);
  waiter.join();
  EXPECT_EQ(got, plat::kWaitObject0);
  plat::CloseHandle(e);
}

struct Calls {
  std::atomic<int> count{0};
  plat::Handle started = plat::CreateEventA(true, false);
  plat::Handle release = plat::CreateEventA(true, true);
  std::atomic<bool> onCallerThread{false};
  std::thread::id caller = std::this_thread::get_id();
  ~Calls() {
    plat::CloseHandle(started);
    plat::CloseHandle(release);
  }
};

void KS_STDCALL countCall(void*, void* context, plat::Handle) {
  auto* calls = static_cast<Calls*>(context);
  if (std::this_thread::get_id() == calls->caller) calls->onCallerThread = true;
  calls->count++;
  plat::SetEvent(calls->started);
  plat::WaitForSingleObject(calls->release, plat::kInfinite);
}

TEST(ThreadpoolWork, EachSubmissionRunsOnceOnThePool) {
  Calls calls;
  plat::Handle work = plat::CreateThreadpoolWork(&countCall, &calls, nullptr);
  ASSERT_NE(work, nullptr);
  for (int i = 0; i < 3; i++) plat::SubmitThreadpoolWork(work);
  plat::WaitForThreadpoolWorkCallbacks(work, false);
  EXPECT_EQ(calls.count, 3);
  EXPECT_FALSE(calls.onCallerThread);
  plat::CloseThreadpoolWork(work);
}

TEST(ThreadpoolWork, CancelledSubmissionsNeverRun) {
  Calls calls;
  plat::ResetEvent(calls.release);
  plat::Handle work = plat::CreateThreadpoolWork(&countCall, &calls, nullptr);
  plat::SubmitThreadpoolWork(work);
  ASSERT_EQ(plat::WaitForSingleObject(calls.started, 20000), plat::kWaitObject0);
  // One more for each thread the pool may have: at most one can have started by the time
  // the wait cancels them, and it is waited for.
  for (int i = 0; i < 64; i++) plat::SubmitThreadpoolWork(work);
  std::thread releaser([&] { plat::SetEvent(calls.release); });
  plat::WaitForThreadpoolWorkCallbacks(work, true);
  releaser.join();
  const int ran = calls.count;
  EXPECT_LT(ran, 65);
  plat::SubmitThreadpoolWork(work);  // the object still works
  plat::WaitForThreadpoolWorkCallbacks(work, false);
  EXPECT_EQ(calls.count, ran + 1);
  plat::CloseThreadpoolWork(work);
}

TEST(ThreadpoolTimer, RunsOnceAtItsLatestDueTime) {
  Calls calls;
  plat::Handle timer = plat::CreateThreadpoolTimer(&countCall, &calls, nullptr);
  ASSERT_NE(timer, nullptr);
  plat::SetThreadpoolTimer(timer, 60 * 60 * 1000);
  plat::SetThreadpoolTimer(timer, 5);  // replaces the hour
  ASSERT_EQ(plat::WaitForSingleObject(calls.started, 20000), plat::kWaitObject0);
  plat::WaitForThreadpoolTimerCallbacks(timer, false);
  EXPECT_EQ(calls.count, 1);
  EXPECT_FALSE(calls.onCallerThread);
  // Cancelled before it is due: it does not run.
  plat::ResetEvent(calls.started);
  plat::SetThreadpoolTimer(timer, 30);
  plat::SetThreadpoolTimer(timer, -1);
  EXPECT_EQ(plat::WaitForSingleObject(calls.started, 100), plat::kWaitTimeout);
  plat::WaitForThreadpoolTimerCallbacks(timer, true);
  EXPECT_EQ(calls.count, 1);
  plat::CloseThreadpoolTimer(timer);
}

TEST(ModuleOfAddress, NamesTheModuleThatHoldsCode) {
  EXPECT_NE(plat::ModuleOfAddress(reinterpret_cast<const void*>(&countCall)), nullptr);
  EXPECT_EQ(plat::ModuleOfAddress(nullptr), nullptr);
}

}  // namespace

}  // namespace ks

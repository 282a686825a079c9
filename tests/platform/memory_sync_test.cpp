// Heaps and critical sections of the platform layer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace ks {

namespace {

bool allZero(const void* p, size_t from, size_t to) {
  for (size_t i = from; i < to; i++)
    if (static_cast<const unsigned char*>(p)[i] != 0) return false;
  return true;
}

TEST(Heap, ZeroedBlocks) {
  plat::Handle heaps[] = {plat::GetProcessHeap(), plat::HeapCreate(0, 0, 0)};
  for (plat::Handle heap : heaps) {
    ASSERT_NE(heap, nullptr);
    auto* p = static_cast<unsigned char*>(plat::HeapAlloc(heap, plat::kHeapZeroMemory, 100));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(allZero(p, 0, 100));
    EXPECT_GE(plat::HeapSize(heap, 0, p), 100u);
    memset(p, 0xFF, 100);
    // Shrink, then grow with zeroing: everything after the small size is zero again.
    p = static_cast<unsigned char*>(plat::HeapReAlloc(heap, 0, p, 10));
    ASSERT_NE(p, nullptr);
    p = static_cast<unsigned char*>(plat::HeapReAlloc(heap, plat::kHeapZeroMemory, p, 100));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 0xFF);
    EXPECT_TRUE(allZero(p, 10, 100));
    p = static_cast<unsigned char*>(plat::HeapReAlloc(heap, plat::kHeapZeroMemory, p, 5000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[9], 0xFF);
    EXPECT_TRUE(allZero(p, 10, 5000));
    EXPECT_TRUE(plat::HeapFree(heap, 0, p));
    void* empty = plat::HeapAlloc(heap, 0, 0);
    EXPECT_NE(empty, nullptr);
    EXPECT_TRUE(plat::HeapFree(heap, 0, empty));
    EXPECT_TRUE(plat::HeapFree(heap, 0, nullptr));
  }
  EXPECT_TRUE(plat::HeapDestroy(heaps[1]));
  EXPECT_EQ(plat::HeapAlloc(nullptr, 0, 8), nullptr);
}

TEST(CriticalSection, RecursiveAndExclusive) {
  plat::CriticalSection cs{};
  ASSERT_TRUE(plat::InitializeCriticalSectionAndSpinCount(&cs, 4000));
  plat::EnterCriticalSection(&cs);
  plat::EnterCriticalSection(&cs);  // the owner enters again
  plat::LeaveCriticalSection(&cs);
  std::atomic<bool> entered{false};
  // An event of the platform layer: the C++ library's atomic wait hung under Wine.
  plat::Handle trying = plat::CreateEventA(true, false);
  std::thread other([&] {
    plat::SetEvent(trying);
    plat::EnterCriticalSection(&cs);
    entered = true;
    plat::LeaveCriticalSection(&cs);
  });
  // Once the other thread is at the lock, it has 50 ms to get in where it must not: a lock
  // left by the first Leave lets it in at once. (Only a busy machine can hide that fault.)
  plat::WaitForSingleObject(trying, plat::kInfinite);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  while (!entered && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_FALSE(entered) << "still held once by this thread";
  plat::LeaveCriticalSection(&cs);
  other.join();
  plat::CloseHandle(trying);
  EXPECT_TRUE(entered);
  plat::DeleteCriticalSection(&cs);
}

TEST(CriticalSection, CountsUnderContentionAfterReinitialising) {
  plat::CriticalSection cs{};
  ASSERT_TRUE(plat::InitializeCriticalSectionAndSpinCount(&cs, 4000));
  plat::DeleteCriticalSection(&cs);
  memset(&cs, 0, sizeof cs);  // as an object record is cleared before its lock is set up again
  ASSERT_TRUE(plat::InitializeCriticalSectionAndSpinCount(&cs, 4000));
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; t++)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; i++) {
        plat::EnterCriticalSection(&cs);
        counter = counter + 1;
        plat::LeaveCriticalSection(&cs);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  plat::DeleteCriticalSection(&cs);
}

}  // namespace

}  // namespace ks

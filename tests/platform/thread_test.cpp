// The process's threads as the development host counts them: a running thread is listed
// with the id it has itself (Windows: with the address it started at), and is gone once it
// ended; a list too small still tells how many there are.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace ks::plat {

namespace {

std::vector<ThreadEntry> threadsNow() {
  std::vector<ThreadEntry> list(256);
  const int n = ListProcessThreads(list.data(), static_cast<int>(list.size()));
  EXPECT_GT(n, 0);
  list.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return list;
}

const ThreadEntry* find(const std::vector<ThreadEntry>& list, uint32_t id) {
  for (const ThreadEntry& t : list) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

TEST(Threads, ListedWhileRunning) {
  std::atomic<uint32_t> id{0};
  std::atomic<bool> quit{false};
  std::thread worker([&] {
    id = GetCurrentThreadId();
    while (!quit) std::this_thread::yield();
  });
  while (id == 0) std::this_thread::yield();
  const std::vector<ThreadEntry> running = threadsNow();
  EXPECT_NE(find(running, GetCurrentThreadId()), nullptr);
  const ThreadEntry* listed = find(running, id);
  ASSERT_NE(listed, nullptr);
  EXPECT_NE(id.load(), GetCurrentThreadId());
  if (kWindowsBuild) {
    EXPECT_NE(listed->startAddress, 0u);
  }
  EXPECT_EQ(ListProcessThreads(nullptr, 0), static_cast<int>(running.size()));
  quit = true;
  worker.join();
  EXPECT_EQ(find(threadsNow(), id), nullptr);
}

}  // namespace

}  // namespace ks::plat

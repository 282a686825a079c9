#include "devhost/call_timeout.h"

namespace ks {

namespace devhost {

CallTimeout::CallTimeout(int seconds, OnTimeout onTimeout, void* context)
    : seconds_(seconds), onTimeout_(onTimeout), context_(context) {
  if (seconds_ > 0) thread_ = std::thread([this] { watch(); });
}

CallTimeout::~CallTimeout() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void CallTimeout::begin(const std::string& what) {
  if (seconds_ <= 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    inCall_ = true;
    call_++;
    what_ = what;
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds_);
  }
  changed_.notify_all();
}

void CallTimeout::end() {
  if (seconds_ <= 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  inCall_ = false;
}

void CallTimeout::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (!inCall_) {
      changed_.wait(lock);
      continue;
    }
    const uint64_t call = call_;
    const auto deadline = deadline_;
    changed_.wait_until(lock, deadline, [&] { return quit_ || !inCall_ || call_ != call; });
    if (!quit_ && inCall_ && call_ == call && std::chrono::steady_clock::now() >= deadline) {
      const std::string what = what_;
      lock.unlock();
      onTimeout_(context_, what);
      return;
    }
  }
}

}  // namespace devhost

}  // namespace ks

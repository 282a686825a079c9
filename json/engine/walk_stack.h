// WalkStack: the explicit stack that lets the engine copy, write and sort trees of any depth
// without recursion. The first N frames live inside the object (on the caller's stack);
// deeper walks move to a block on the tree's heap that doubles when full. Engine-internal.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/platform.h"

namespace ks {

template <typename T, int32_t N>
class WalkStack {
  static_assert(std::is_trivially_copyable_v<T>, "frames are moved with memcpy");

 public:
  explicit WalkStack(plat::Handle heap) : heap_(heap) {}
  WalkStack(const WalkStack&) = delete;
  WalkStack& operator=(const WalkStack&) = delete;
  ~WalkStack() {
    if (items_ != local_) plat::HeapFree(heap_, 0, items_);
  }

  bool empty() const { return count_ == 0; }
  int32_t size() const { return count_; }
  T& top() { return items_[count_ - 1]; }
  void pop() { count_--; }
  // False when the stack is full and cannot grow (nothing is pushed).
  bool push(const T& v) {
    if (count_ == capacity_ && !grow()) return false;
    items_[count_++] = v;
    return true;
  }

 private:
  bool grow() {
    if (capacity_ > 0x3FFFFFFF / static_cast<int32_t>(sizeof(T))) return false;
    const int32_t cap = capacity_ * 2;
    auto* p = static_cast<T*>(plat::HeapAlloc(heap_, 0, sizeof(T) * static_cast<size_t>(cap)));
    if (p == nullptr) return false;
    memcpy(static_cast<void*>(p), items_, sizeof(T) * static_cast<size_t>(count_));
    if (items_ != local_) plat::HeapFree(heap_, 0, items_);
    items_ = p;
    capacity_ = cap;
    return true;
  }

  plat::Handle heap_;
  T local_[N];
  T* items_ = local_;
  int32_t count_ = 0;
  int32_t capacity_ = N;
};

}  // namespace ks

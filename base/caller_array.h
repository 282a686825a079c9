// What the caller's arrays share: the elements a method hands out, stored in place in one
// zeroed block of the process heap that the array owns. Layout {items, count}, the layout the
// host sees, so a class built on it adds no member of its own. An element is a plug-in text
// (T a char pointer: freed with textFree, null in a new slot) or an object (made with its
// default constructor, destroyed with its destructor); elements never move once made. Not
// thread-safe: each array belongs to one caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "base/text.h"

namespace ks {

template <class T>
class CallerArray {
 public:
  CallerArray() = default;
  CallerArray(const CallerArray&) = delete;
  CallerArray& operator=(const CallerArray&) = delete;
  ~CallerArray() { clear(); }

  int32_t size() const { return count_; }
  // Destroys (frees) every element and the block; the array is empty.
  void clear();
  // Replaces the content by n new elements (null texts, or default-made objects).
  void reset(int32_t n);

 protected:
  T* items_ = nullptr;
  int32_t count_ = 0;
};

template <class T>
void CallerArray<T>::clear() {
  for (int32_t i = 0; i < count_; ++i) {
    if constexpr (std::is_pointer_v<T>) {
      textFree(items_[i]);
    } else {
      items_[i].~T();
    }
  }
  heapFree(items_);
  items_ = nullptr;
  count_ = 0;
}

template <class T>
void CallerArray<T>::reset(int32_t n) {
  clear();
  if (n <= 0) return;
  items_ = static_cast<T*>(heapAllocZero(sizeof(T) * static_cast<size_t>(n)));
  if constexpr (!std::is_pointer_v<T>) {
    for (int32_t i = 0; i < n; ++i) new (&items_[i]) T();
  }
  count_ = n;
}

}  // namespace ks

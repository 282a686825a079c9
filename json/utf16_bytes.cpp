/*
 * Holds UTF-16 text as byte blocks with a stored size, and keeps arrays of such strings and of
 * char texts. Each string owns one heap block, which a move hands over and the destructor frees.
 * Resetting an array first releases its old elements, so pointers into them do not survive it.
 */
#include "json/utf16_bytes.h"

#include <cstring>
#include <new>

#include "base/text.h"
#include "platform/platform.h"

namespace ks {

// The size counts the terminator: "ab" gives 2 * 2 + 2 = 6 bytes.
Utf16ByteView Utf16ByteView::ofText(const char16_t* s) {
  if (s == nullptr) return Utf16ByteView();
  return Utf16ByteView(s, 2 * plat::lstrlenW(s) + 2);
}

Utf16ByteString::Utf16ByteString(const void* bytes, int32_t n) {
  if (n < 0) n = 0;
  // The two extra zero bytes end the text but stay outside size_, whereas ofUnits counts its
  // terminator.
  bytes_ = static_cast<uint8_t*>(heapAllocZero(static_cast<size_t>(n) + 2));
  if (n > 0 && bytes != nullptr) std::memcpy(bytes_, bytes, static_cast<size_t>(n));
  size_ = n;
}

Utf16ByteString Utf16ByteString::ofUnits(const char16_t* units, int32_t n) {
  if (units == nullptr || n < 0) n = 0;
  Utf16ByteString s;
  // Every byte is written, so the block need not be zeroed first.
  const size_t size = 2 * static_cast<size_t>(n) + 2;
  s.bytes_ = static_cast<uint8_t*>(plat::HeapAlloc(plat::GetProcessHeap(), 0, size));
  if (s.bytes_ == nullptr) s.bytes_ = static_cast<uint8_t*>(heapAllocZero(size));  // fatal
  if (n > 0) std::memcpy(s.bytes_, units, 2 * static_cast<size_t>(n));
  s.bytes_[size - 2] = 0;
  s.bytes_[size - 1] = 0;
  s.size_ = static_cast<int32_t>(size);
  return s;
}

Utf16ByteString& Utf16ByteString::operator=(Utf16ByteString&& o) noexcept {
  if (this != &o) {
    heapFree(bytes_);
    bytes_ = o.bytes_;
    size_ = o.size_;
    // Otherwise both objects would free the same block.
    o.bytes_ = nullptr;
    o.size_ = 0;
  }
  return *this;
}

Utf16ByteString::~Utf16ByteString() {
  heapFree(bytes_);
}

int32_t Utf16ByteString::length() const {
  const int32_t units = size_ / 2;
  const char16_t* u = this->units();
  for (int32_t i = 0; i < units; ++i) {
    // Stops before a counted terminator: "abc" with size_ 8 has 4 units and gives 3.
    if (u[i] == 0) return i;
  }
  return units;
}

void JsonTextArray::clear() {
  for (int32_t i = 0; i < count_; ++i) textFree(items_[i]);
  heapFree(items_);
  items_ = nullptr;
  count_ = 0;
}

void JsonTextArray::reset(int32_t n) {
  clear();
  if (n <= 0) return;
  items_ = static_cast<char**>(heapAllocZero(sizeof(char*) * static_cast<size_t>(n)));
  count_ = n;
}

void JsonUtf16Array::clear() {
  // Placement new built these elements, so freeing the array alone would leak their blocks.
  for (int32_t i = 0; i < count_; ++i) items_[i].~Utf16ByteString();
  heapFree(items_);
  items_ = nullptr;
  count_ = 0;
}

void JsonUtf16Array::reset(int32_t n) {
  clear();
  if (n <= 0) return;
  items_ = static_cast<Utf16ByteString*>(
      heapAllocZero(sizeof(Utf16ByteString) * static_cast<size_t>(n)));
  for (int32_t i = 0; i < n; ++i) new (&items_[i]) Utf16ByteString();
  count_ = n;
}

}  // namespace ks

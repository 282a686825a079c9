/*
 * Makes, moves and measures UTF-16 byte blocks on the process heap. The sized constructor and
 * ofUnits both end the block with two zero bytes, but only ofUnits counts them in size_. A block
 * has one owner: assignment frees the old block and empties the source, so the destructor frees it
 * once.
 */
#include "base/utf16_bytes.h"

#include <cstring>

#include "base/text.h"
#include "platform/platform.h"

namespace ks {

Utf16ByteView Utf16ByteView::ofText(const char16_t* s) {
  if (s == nullptr) return Utf16ByteView();
  // The NUL counts: 3 units give 2 * 3 + 2 = 8 bytes.
  return Utf16ByteView(s, 2 * plat::lstrlenW(s) + 2);
}

Utf16ByteString::Utf16ByteString(const void* bytes, int32_t n) {
  if (n < 0) n = 0;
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
    o.bytes_ = nullptr;
    o.size_ = 0;
  }
  return *this;
}

Utf16ByteString::~Utf16ByteString() {
  heapFree(bytes_);
}

// The size bound is tested before each read, so a block without a NUL is not overrun and a null
// block of size 0 gives 0.
int32_t Utf16ByteString::length() const {
  const int32_t units = size_ / 2;
  const char16_t* u = this->units();
  for (int32_t i = 0; i < units; ++i) {
    if (u[i] == 0) return i;
  }
  return units;
}

}  // namespace ks

// UTF-16 byte strings: the form in which the JSON object classes and their engine take and
// give UTF-16 texts. A string handed out lives on the process default heap and belongs to the
// caller; the holder frees it on destruction. Not thread-safe: each holder belongs to one
// caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks {

// A UTF-16 byte string passed in: `size` bytes of UTF-16LE code units at `bytes`, normally
// ending with one NUL unit (a text of n units is 2n + 2 bytes). The text ends at its first
// NUL unit or after size / 2 units, whichever comes first. {nullptr, 0} has no bytes at all.
// Passed by value (two words on the stack in the method tables).
struct Utf16ByteView {
  const uint8_t* bytes = nullptr;
  int32_t size = 0;

  Utf16ByteView() = default;
  Utf16ByteView(const void* b, int32_t n) : bytes(static_cast<const uint8_t*>(b)), size(n) {}
  // A NUL-terminated UTF-16 text with its NUL (2n + 2 bytes); null gives no bytes.
  static Utf16ByteView ofText(const char16_t* s);
};

// A UTF-16 byte string handed out: its own block of `size` bytes on the process heap.
// Results of the Utf16 methods are the text's units and one NUL unit; the empty result is
// 2 zero bytes. Layout {bytes, size} (8 bytes); moving transfers the block, copying is not
// allowed.
class Utf16ByteString {
 public:
  Utf16ByteString() = default;
  // Takes a copy of n bytes (a NUL unit is not added).
  Utf16ByteString(const void* bytes, int32_t n);
  // Copy of n code units followed by one NUL unit.
  static Utf16ByteString ofUnits(const char16_t* units, int32_t n);
  // Takes over a process-heap block whose first `size` bytes are the text's units and one NUL
  // unit (nothing but zeros may follow); the string frees it.
  static Utf16ByteString adopt(uint8_t* block, int32_t size) {
    Utf16ByteString s;
    s.bytes_ = block;
    s.size_ = size;
    return s;
  }
  // The empty result: 2 zero bytes.
  static Utf16ByteString empty() { return ofUnits(nullptr, 0); }
  Utf16ByteString(Utf16ByteString&& o) noexcept : bytes_(o.bytes_), size_(o.size_) {
    o.bytes_ = nullptr;
    o.size_ = 0;
  }
  Utf16ByteString& operator=(Utf16ByteString&& o) noexcept;
  Utf16ByteString(const Utf16ByteString&) = delete;
  Utf16ByteString& operator=(const Utf16ByteString&) = delete;
  ~Utf16ByteString();

  const uint8_t* bytes() const { return bytes_; }
  int32_t size() const { return size_; }
  // The code units; reading stops at the first NUL unit or at size / 2 units.
  const char16_t* units() const { return reinterpret_cast<const char16_t*>(bytes_); }
  // Number of code units before the first NUL unit (or size / 2 when there is none).
  int32_t length() const;
  Utf16ByteView view() const { return Utf16ByteView(bytes_, size_); }

 private:
  uint8_t* bytes_ = nullptr;
  int32_t size_ = 0;
};
static_assert(sizeof(Utf16ByteString) == 2 * sizeof(void*), "{bytes, size}");

}  // namespace ks

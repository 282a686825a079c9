// Byte arrays in the host's layout. A byte-array variable holds a pointer to a byte block
// (host/byte_block.h) on the process default heap, or null. ByteArray is such a variable that
// owns its block; ByteSpan only refers to bytes. Nothing here is shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/heap_block.h"
#include "host/byte_block.h"

namespace ks {

// A byte-array variable that owns its block. It is exactly one pointer, so its address is
// what the host receives for a by-address byte-array argument; a block the host stores
// there (on the process heap) then belongs to this variable.
class ByteArray : public OwnedHeapBlock {
 public:
  using OwnedHeapBlock::OwnedHeapBlock;

  // A new block holding a copy of the bytes (the empty block 1, 0 when n is 0).
  static ByteArray copyOf(const void* data, size_t n);

  // The bytes and their count; a null block has none.
  const uint8_t* data() const { return head() ? head()->payload() : nullptr; }
  int32_t size() const { return head() ? head()->payloadSize() : 0; }
  bool empty() const { return size() == 0; }

 private:
  const ByteBlock* head() const { return static_cast<const ByteBlock*>(block_); }
};
static_assert(sizeof(ByteArray) == sizeof(void*), "a byte-array variable is one pointer");

// Bytes passed by value to a host function: it receives a pointer to the first byte (null
// when there are none) and the count as a signed 32-bit word. Refers, never owns.
struct ByteSpan {
  const uint8_t* data = nullptr;
  int32_t size = 0;

  ByteSpan() = default;
  ByteSpan(const void* d, size_t n)
      : data(n ? static_cast<const uint8_t*>(d) : nullptr), size(static_cast<int32_t>(n)) {}
  ByteSpan(const ByteArray& a) : ByteSpan(a.data(), static_cast<size_t>(a.size())) {}
};

}  // namespace ks

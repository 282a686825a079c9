// Byte arrays in the host's layout. A byte block is a 32-bit word 1, a 32-bit length n and
// then n bytes, on the process default heap; a byte-array variable holds a pointer to one
// (or null). ByteArray is such a variable that owns its block; ByteSpan only refers to bytes.
// Nothing here is shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/heap_block.h"

namespace ks {

// A new byte block holding a copy of n bytes (data may be null when n is 0). Free with
// heapFree (base/text.h). Running out of memory is fatal.
void* byteBlockNew(const void* data, size_t n);
// The bytes and their count in a block; a null block has none.
const uint8_t* byteBlockData(const void* block);
int32_t byteBlockSize(const void* block);

// A byte-array variable that owns its block. It is exactly one pointer, so its address is
// what the host receives for a by-address byte-array argument; a block the host stores
// there (on the process heap) then belongs to this variable.
class ByteArray : public OwnedHeapBlock {
 public:
  using OwnedHeapBlock::OwnedHeapBlock;

  // A new block holding a copy of the bytes (the empty block 1, 0 when n is 0).
  static ByteArray copyOf(const void* data, size_t n);

  const uint8_t* data() const { return byteBlockData(block_); }
  int32_t size() const { return byteBlockSize(block_); }
  bool empty() const { return size() == 0; }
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

// A byte block in the host's layout: a 32-bit word 1, a 32-bit length n, then the n bytes.
// The host's records point to blocks the host owns, which the plug-in only reads; the blocks
// the plug-in makes (ByteBlock::create) are on the process default heap and belong to the
// caller. Nothing here is shared between threads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks {

// [0,4) word 1, [4,8) length n, [8,8+n) the bytes.
struct ByteBlock {
  int32_t one;
  int32_t length;
  // the n bytes follow

  // A new block holding a copy of n bytes (data may be null when n is 0). Free with heapFree
  // (base/text.h). Running out of memory is fatal.
  static ByteBlock* create(const void* data, size_t n);

  // The count of the bytes after the head, n; a negative length counts as 0.
  int32_t payloadSize() const;
  // The bytes the whole block takes, head included: 8 + payloadSize().
  size_t totalSize() const;
  // The first of the n bytes.
  const uint8_t* payload() const;
};
static_assert(sizeof(ByteBlock) == 8 && offsetof(ByteBlock, length) == 4, "byte block header");

}  // namespace ks

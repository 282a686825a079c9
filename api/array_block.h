// Arrays in the host's layout. An array block is a 32-bit dimension count d, d 32-bit sizes,
// then the elements one after another, on the process default heap. HostArray is a variable
// holding a pointer to one (or null) and owning it; its address is what the host receives
// for a by-address array argument (64-bit integers or host records). Not shared by threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/heap_block.h"

namespace ks {

class HostArray : public OwnedHeapBlock {
 public:
  using OwnedHeapBlock::OwnedHeapBlock;

  // A one-dimensional block of n 64-bit integers (accounts, groups, channels...).
  static HostArray ofInt64(const int64_t* values, size_t n);

  // Dimension count and sizes; 0 for a null block.
  int32_t dimensions() const;
  int32_t dimensionSize(int32_t k) const;
  // Product of the sizes: the element count (0 for a null block).
  size_t count() const;
  // First element (null for a null block); element layout as the host defines it.
  const void* elements() const;
  // Element i of an array of 64-bit integers; 0 outside the array.
  int64_t int64At(size_t i) const;
};
static_assert(sizeof(HostArray) == sizeof(void*), "an array variable is one pointer");

}  // namespace ks

// Byte arrays and array blocks on the process default heap.
#include <cstring>

#include "api/array_block.h"
#include "api/byte_array.h"
#include "base/text.h"

namespace ks {

ByteArray ByteArray::copyOf(const void* data, size_t n) {
  return ByteArray(ByteBlock::create(data, n));
}

// ---- array blocks ---------------------------------------------------------------------

namespace {
// k counts 32-bit words from the start of the block: word 0 is the dimension count and word 1 the
// first size.
int32_t word(const void* block, size_t k) {
  int32_t v;
  memcpy(&v, static_cast<const uint8_t*>(block) + 4 * k, 4);
  return v;
}
}  // namespace

HostArray HostArray::ofInt64(const int64_t* values, size_t n) {
  // The header takes 8 bytes (count 1, then n), so three values need 8 + 24 = 32 bytes.
  auto* b = static_cast<uint8_t*>(heapAllocZero(8 + 8 * n));
  const uint32_t head[2] = {1, static_cast<uint32_t>(n)};
  memcpy(b, head, 8);
  if (n) memcpy(b + 8, values, 8 * n);
  return HostArray(b);
}

int32_t HostArray::dimensions() const {
  return block_ ? word(block_, 0) : 0;
}

int32_t HostArray::dimensionSize(int32_t k) const {
  return (k >= 0 && k < dimensions()) ? word(block_, 1 + static_cast<size_t>(k)) : 0;
}

size_t HostArray::count() const {
  if (block_ == nullptr || dimensions() <= 0) return 0;
  size_t n = 1;
  // Sizes 2 and 3 give 6; a single zero size makes the whole count 0.
  for (int32_t k = 0; k < dimensions(); k++) n *= static_cast<size_t>(dimensionSize(k));
  return n;
}

const void* HostArray::elements() const {
  return block_ ? static_cast<const uint8_t*>(block_) + 4 + 4 * static_cast<size_t>(dimensions())
                : nullptr;
}

// i runs over the elements of all dimensions in storage order. The copy by bytes matters because
// with two dimensions the elements start at offset 12, which is not a multiple of 8.
int64_t HostArray::int64At(size_t i) const {
  if (i >= count()) return 0;
  int64_t v;
  memcpy(&v, static_cast<const uint8_t*>(elements()) + 8 * i, 8);
  return v;
}

}  // namespace ks

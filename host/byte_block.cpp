/*
 * Builds and reads blocks whose payload directly follows an 8-byte head in one allocation. Five
 * payload bytes give the head words 1 and 5 and a total size of 13.
 */
#include "host/byte_block.h"

#include <cstring>

#include "base/text.h"

namespace ks {

ByteBlock* ByteBlock::create(const void* data, size_t n) {
  auto* b = static_cast<uint8_t*>(heapAllocZero(sizeof(ByteBlock) + n));
  const uint32_t head[2] = {1, static_cast<uint32_t>(n)};
  memcpy(b, head, sizeof head);
  if (n) memcpy(b + sizeof(ByteBlock), data, n);
  return reinterpret_cast<ByteBlock*>(b);
}

int32_t ByteBlock::payloadSize() const {
  // Read as bytes: the block's bytes are the truth, whoever wrote them.
  int32_t n;
  memcpy(&n, reinterpret_cast<const uint8_t*>(this) + offsetof(ByteBlock, length), sizeof n);
  // Clamping here keeps a negative length from turning into a huge size_t in totalSize.
  return n < 0 ? 0 : n;
}

size_t ByteBlock::totalSize() const {
  return sizeof(ByteBlock) + static_cast<size_t>(payloadSize());
}

const uint8_t* ByteBlock::payload() const {
  return reinterpret_cast<const uint8_t*>(this) + sizeof(ByteBlock);
}

}  // namespace ks

// A variable that holds one block on the process default heap and owns it. It is exactly one
// pointer, so its address is what the host receives for a by-address argument; a block the
// host stores there then belongs to the variable. The block it holds when it is reset or
// destroyed is freed. Not shared between threads.
#pragma once

#include "base/text.h"

namespace ks {

class OwnedHeapBlock {
 public:
  OwnedHeapBlock() = default;
  // Takes ownership of a block on the process heap (null allowed).
  explicit OwnedHeapBlock(void* block) : block_(block) {}
  OwnedHeapBlock(OwnedHeapBlock&& o) noexcept : block_(o.release()) {}
  OwnedHeapBlock& operator=(OwnedHeapBlock&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  OwnedHeapBlock(const OwnedHeapBlock&) = delete;
  OwnedHeapBlock& operator=(const OwnedHeapBlock&) = delete;
  ~OwnedHeapBlock() { heapFree(block_); }

  void* block() const { return block_; }
  // Frees the block held and takes the new one (null allowed).
  void reset(void* block = nullptr) {
    if (block != block_) heapFree(block_);
    block_ = block;
  }
  void* release() {
    void* b = block_;
    block_ = nullptr;
    return b;
  }

 protected:
  void* block_ = nullptr;
};

}  // namespace ks

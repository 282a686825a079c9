// Sweeps over allocation faults: the platform layer's switch fails the nth allocation from
// one heap, for n = 1, 2, ... until the operation no longer reaches the nth.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ks {

namespace faulttest {

// Runs op with the nth HeapAlloc/HeapReAlloc on heap (null: any heap) failing and disarms the
// switch again; true when op reached the nth call. Only op's own calls may be counted: set the
// fixture up before and check it after.
template <class Op>
bool withFault(uint32_t n, plat::Handle heap, Op&& op) {
  plat::FailNthAllocation(n, heap);
  op();
  const bool hit = plat::CountedAllocations() >= n;
  plat::FailNthAllocation(0);
  return hit;
}

// More steps than any swept operation makes; a sweep that gets here has gone wrong.
constexpr uint32_t kSweepLimit = 20000;

}  // namespace faulttest

}  // namespace ks

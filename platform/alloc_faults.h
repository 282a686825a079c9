// The allocation fault switch behind FailNthAllocation, shared by both memory
// implementations: the Nth counted HeapAlloc/HeapReAlloc (of one heap, or of any) fails once.
// Unarmed it costs one atomic load per allocation; the product never arms it.
#pragma once

#include "platform/platform.h"

namespace ks::plat {

// Whether this allocation from heap is the one the armed switch makes fail (counting it).
bool injectedFailure(Handle heap);

}  // namespace ks::plat

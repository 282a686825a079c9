// JsonHeap: the JSON engine's private heap, created when the library loads and destroyed by
// its unload clean-up (no code of the plug-in is left to use it then), so a host that loads
// the plug-in again gets a fresh heap instead of one more. Root nodes allocate from it; every
// other record from its owner's heap.
#pragma once

#include "platform/platform.h"

namespace ks {

extern plat::Handle JsonHeap;

// Creates JsonHeap when it does not exist yet (load-time set-up, and test programs).
void createJsonHeap();
// Destroys JsonHeap with everything still in it and leaves it null (unload clean-up). No tree
// from it may be used afterwards; newRoot then fails until createJsonHeap runs again.
void destroyJsonHeap();

}  // namespace ks

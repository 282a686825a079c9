// JsonHeap: the JSON engine's private heap, created once when the library loads and
// never destroyed. Root nodes allocate from it; every other record from its owner's heap.
#pragma once

#include "platform/platform.h"

extern plat::Handle JsonHeap;

// Creates JsonHeap when it does not exist yet (load-time set-up, and test programs).
void createJsonHeap();

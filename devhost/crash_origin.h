// Where a crash lies in the plug-in's own code, for the crash report: the module that holds
// the faulting instruction, the offset in it, the nearest symbol the image names, and the one
// command that maps it to a source line (addr2line; on Windows the mingw-w64 one, given the
// address as the image counts it).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace ks {

namespace devhost {

// Writes the report's lines about instruction into buf (each begins "kestrune-host: " and
// ends with LF; cut short to size, always NUL-terminated) and returns buf. No allocation: the
// fault handler calls it.
const char* describeCrashOrigin(uintptr_t instruction, char* buf, size_t size);
// The same lines for an origin found: the symbol named "in SYMBOL+0xN" when its extent is
// known to hold the address, else "after the export SYMBOL (+0xN)".
const char* describeCrashOrigin(const plat::AddressOrigin& origin, char* buf, size_t size);

}  // namespace devhost

}  // namespace ks

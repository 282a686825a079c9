#include "devhost/crash_origin.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "devhost/file_name.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

// The tool that reads the plug-in's debug information, as the author would run it.
constexpr const char* kAddr2line = plat::kWindowsBuild ? "i686-w64-mingw32-addr2line" : "addr2line";

// The symbol as printable ASCII: a byte beyond it (a GBK export name) as \xNN.
void printable(const char* symbol, char* out, size_t size) {
  size_t n = 0;
  for (const char* p = symbol; *p != 0 && n + 5 < size; p++) {
    const auto b = static_cast<unsigned char>(*p);
    if (b >= 0x20 && b < 0x7F) {
      out[n++] = static_cast<char>(b);
    } else {
      n += static_cast<size_t>(snprintf(out + n, size - n, "\\x%02X", b));
    }
  }
  out[n] = 0;
}

}  // namespace

const char* describeCrashOrigin(uintptr_t instruction, char* buf, size_t size) {
  plat::AddressOrigin o;
  if (!plat::FindAddressOrigin(instruction, &o)) {
    snprintf(buf, size, "kestrune-host: no module holds the faulting instruction\n");
    return buf;
  }
  char name[sizeof o.symbol * 4];
  char symbol[sizeof name + 48];
  symbol[0] = 0;
  if (o.symbol[0] != 0) {
    printable(o.symbol, name, sizeof name);
    snprintf(symbol, sizeof symbol,
             o.symbolHolds ? ", in %s+0x%" PRIxPTR : ", after the export %s (+0x%" PRIxPTR ")",
             name, o.symbolOffset);
  }
  const char* quote = strchr(o.module, ' ') != nullptr ? "\"" : "";
  snprintf(buf, size,
           "kestrune-host: the faulting instruction is at %s+0x%" PRIxPTR
           " (%s)%s\n"
           "kestrune-host: its source line: %s -f -C -e %s%s%s 0x%" PRIxPTR "\n",
           fileName(o.module), o.offset, o.module, symbol, kAddr2line, quote, o.module, quote,
           o.debugAddress);
  return buf;
}

}  // namespace devhost

}  // namespace ks

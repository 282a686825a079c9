// What a Windows library file says about itself, read from its bytes: whether it is a PE
// image, for which machine, and the libraries its import table names. The development host
// uses it to say why a plug-in did not load. Thread-safe (no state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ks {

namespace devhost {

struct PeImage {
  bool isPe = false;                 // an MZ header leading to a PE signature
  bool isDll = false;                // the image is a library, not a program
  uint16_t machine = 0;              // 0x14C for 32-bit x86
  std::vector<std::string> imports;  // the libraries named by the import table, in order
};

constexpr uint16_t kMachineI386 = 0x14C;

// Reads the image's headers and import table; isPe false when bytes are no PE image. Offsets
// that point outside the bytes end the reading (imports read so far stay).
PeImage readPeImage(const unsigned char* bytes, size_t size);

}  // namespace devhost

}  // namespace ks

/*
 * Follows a PE file from its MZ header through the file and optional headers to the section table
 * and the import descriptors, filling in a PeImage as it goes. The reads after the first two bytes
 * go through Bytes, which checks the range and gives 0 or an empty string outside it. An early
 * return therefore hands back what has been learned up to that point.
 */
#include "devhost/pe_imports.h"

#include <cstring>

namespace ks {

namespace devhost {

namespace {

class Bytes {
 public:
  Bytes(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  // Compares by subtraction because at + n could overflow: of 100 bytes, at 96 with n 4 passes, at
  // 97 fails, and at 101 is refused before n_ - at can wrap.
  bool has(size_t at, size_t n) const { return at <= n_ && n <= n_ - at; }
  uint16_t u16(size_t at) const {
    return has(at, 2) ? static_cast<uint16_t>(p_[at] | p_[at + 1] << 8) : 0;
  }
  uint32_t u32(size_t at) const {
    return has(at, 4) ? static_cast<uint32_t>(p_[at]) | static_cast<uint32_t>(p_[at + 1]) << 8 |
                            static_cast<uint32_t>(p_[at + 2]) << 16 |
                            static_cast<uint32_t>(p_[at + 3]) << 24
                      : 0;
  }
  // The NUL-ended text at `at`; "" when it runs past the end.
  std::string text(size_t at) const {
    if (!has(at, 1)) return std::string();
    const void* end = memchr(p_ + at, 0, n_ - at);
    if (end == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(p_ + at),
                       static_cast<const unsigned char*>(end) - (p_ + at));
  }

 private:
  const unsigned char* p_;
  size_t n_;
};

struct Section {
  uint32_t address, size, fileOffset, fileSize;
};

}  // namespace

PeImage readPeImage(const unsigned char* bytes, size_t size) {
  PeImage image;
  Bytes b(bytes, size);
  if (!b.has(0, 64) || bytes[0] != 'M' || bytes[1] != 'Z') return image;
  const size_t pe = b.u32(0x3C);
  if (!b.has(pe, 24) || b.u32(pe) != 0x00004550) return image;  // "PE\0\0"
  image.isPe = true;
  image.machine = b.u16(pe + 4);
  const uint16_t sectionCount = b.u16(pe + 6);
  const uint16_t optionalSize = b.u16(pe + 20);
  image.isDll = (b.u16(pe + 22) & 0x2000) != 0;
  const size_t optional = pe + 24;
  const uint16_t magic = b.u16(optional);
  // The data directories: 96 bytes into a 32-bit optional header, 112 into a 64-bit one.
  const size_t directories = optional + (magic == 0x20B ? 112 : 96);
  // The import directory is the second entry of 8 bytes, so both entries must fit: a 32-bit header
  // needs an optionalSize of at least 112.
  if (directories + 16 > optional + optionalSize) return image;
  const uint32_t importRva = b.u32(directories + 8);
  std::vector<Section> sections;
  const size_t table = optional + optionalSize;
  for (size_t i = 0; i < sectionCount && b.has(table + i * 40, 40); i++) {
    const size_t s = table + i * 40;
    sections.push_back({b.u32(s + 12), b.u32(s + 8), b.u32(s + 20), b.u32(s + 16)});
  }
  auto offsetOf = [&sections](uint32_t rva, size_t* out) {
    for (const Section& s : sections) {
      // Either size may be the larger one. With address 0x1000 and fileOffset 0x400, rva 0x1234
      // gives offset 0x634; whether that lies within the file is left to the later has and text
      // checks.
      uint32_t extent = s.size > s.fileSize ? s.size : s.fileSize;
      if (rva >= s.address && rva - s.address < extent) {
        *out = static_cast<size_t>(s.fileOffset) + (rva - s.address);
        return true;
      }
    }
    return false;
  };
  size_t descriptor = 0;
  if (importRva == 0 || !offsetOf(importRva, &descriptor)) return image;
  // Descriptors of 20 bytes each until one of zeros; the fourth field is the name's address.
  for (; b.has(descriptor, 20); descriptor += 20) {
    const uint32_t nameRva = b.u32(descriptor + 12);
    if (nameRva == 0 && b.u32(descriptor) == 0 && b.u32(descriptor + 16) == 0) break;
    size_t name = 0;
    if (!offsetOf(nameRva, &name)) break;
    std::string library = b.text(name);
    if (library.empty()) break;
    image.imports.push_back(library);
  }
  return image;
}

}  // namespace devhost

}  // namespace ks

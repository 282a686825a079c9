#include "base/host_folder.h"

#include "base/text.h"
#include "platform/platform.h"

char* folderOfPath(const char* path) {
  const char* p = path != nullptr ? path : "";
  size_t cut = 0;
  for (size_t i = 0; p[i];) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x81 && c <= 0xFE && p[i + 1]) {
      i += 2;  // a double-byte character: its second byte may be 5C, which is no backslash
      continue;
    }
    if (c == '\\') cut = i;
    i++;
  }
  return textCopyN(p, cut);
}

char* executableFolder() {
  // The executable's path, in a buffer that grows until the whole path fits.
  for (uint32_t size = 260;; size *= 2) {
    char* buf = static_cast<char*>(heapAllocZero(size));
    uint32_t n = plat::GetModuleFileNameA(nullptr, buf, size);
    if (n < size - 1 || size >= (1u << 16)) {
      char* folder = folderOfPath(buf);
      heapFree(buf);
      return folder;
    }
    heapFree(buf);
  }
}

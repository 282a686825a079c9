/*
 * Keeps one process-wide folder text and cuts folders out of paths; executableFolder passes the
 * path it reads through folderOfPath.
 */
#include "base/host_folder.h"

#include <string_view>

#include "base/gbk_text.h"
#include "base/kept_text.h"
#include "base/text.h"
#include "platform/platform.h"

namespace ks {

namespace {

KeptText gHostFolder;

}  // namespace

const char* hostFolder() {
  return gHostFolder.orEmpty();
}

void setHostFolder(const char* folder) {
  gHostFolder.keepCopy(folder);
}

char* folderOfPath(const char* path) {
  std::string_view p(path != nullptr ? path : "");
  size_t cut = gbkFindLast(p, '\\');
  // For C:\a\b.exe the cut is 4, which gives C:\a.
  return textCopyN(p.data(), cut == std::string_view::npos ? 0 : cut);
}

char* executableFolder() {
  // The executable's path, in a buffer that grows until the whole path fits.
  for (uint32_t size = 260;; size *= 2) {
    char* buf = static_cast<char*>(heapAllocZero(size));
    uint32_t n = plat::GetModuleFileNameA(nullptr, buf, size);
    // A truncated path fills the buffer, so the size doubles from 260; at 66560 the result is
    // taken whatever its length.
    if (n < size - 1 || size >= (1u << 16)) {
      char* folder = folderOfPath(buf);
      heapFree(buf);
      return folder;
    }
    heapFree(buf);
  }
}

}  // namespace ks

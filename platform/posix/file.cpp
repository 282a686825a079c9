// Files on POSIX. Paths arrive in Windows form; every '\' character becomes '/' at the
// system call (path.h), so a relative path starts at the current directory as on Windows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/path.h"

namespace ks::plat {

using posix::posixPath;

// Any entry counts, a folder included, as GetFileAttributesA sees it.
bool FileExists(const char* path) {
  if (path == nullptr || *path == 0) return false;
  struct stat st;
  return stat(posixPath(path).c_str(), &st) == 0;
}

bool IsDirectory(const char* path) {
  if (path == nullptr || *path == 0) return false;
  struct stat st;
  return stat(posixPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryA(const char* path) {
  if (path == nullptr || *path == 0) return false;
  return mkdir(posixPath(path).c_str(), 0777) == 0;
}

// Folders are not files: unlink refuses them as DeleteFileA does.
bool DeleteFileA(const char* path) {
  if (path == nullptr || *path == 0) return false;
  return unlink(posixPath(path).c_str()) == 0;
}

unsigned char* ReadWholeFile(const char* path, size_t* size) {
  if (size != nullptr) *size = 0;
  if (path == nullptr || *path == 0) return nullptr;
  int fd = open(posixPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  // The size is a first guess; a file that grows while it is read is read to its end.
  size_t cap = static_cast<size_t>(st.st_size) + 1;
  size_t len = 0;
  Handle heap = GetProcessHeap();
  auto* buf = static_cast<unsigned char*>(HeapAlloc(heap, 0, cap));
  while (buf != nullptr) {
    if (len == cap) {
      size_t more = cap < (SIZE_MAX / 4) ? cap * 2 : 0;
      auto* grown = more ? static_cast<unsigned char*>(HeapReAlloc(heap, 0, buf, more)) : nullptr;
      if (grown == nullptr) {
        HeapFree(heap, 0, buf);
        buf = nullptr;
        break;
      }
      buf = grown;
      cap = more;
    }
    ssize_t got = read(fd, buf + len, cap - len);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      HeapFree(heap, 0, buf);
      buf = nullptr;
      break;
    }
    if (got == 0) break;
    len += static_cast<size_t>(got);
  }
  close(fd);
  if (buf == nullptr) return nullptr;
  if (len == 0) buf[0] = 0;
  if (size != nullptr) *size = len;
  return buf;
}

}  // namespace ks::plat

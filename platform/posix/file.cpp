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

bool CopyFileA(const char* from, const char* to, bool failIfExists) {
  if (from == nullptr || to == nullptr || *from == 0 || *to == 0) return false;
  int in = open(posixPath(from).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  // Emptied only once it is known not to be the source, which Windows refuses to copy onto
  // itself.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
  int out = open(posixPath(to).c_str(), flags, st.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  struct stat target;
  if (fstat(out, &target) != 0 || (target.st_dev == st.st_dev && target.st_ino == st.st_ino) ||
      ftruncate(out, 0) != 0) {
    close(in);
    close(out);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t got = read(in, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    for (ssize_t done = 0; done < got && ok;) {
      ssize_t put = write(out, buf + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      ok = put > 0;
      done += put > 0 ? put : 0;
    }
    if (!ok) break;
  }
  close(in);
  if (close(out) != 0) ok = false;
  return ok;
}

bool GetFileStamp(const char* path, FileStamp* stamp) {
  if (path == nullptr || *path == 0 || stamp == nullptr) return false;
  struct stat st;
  if (stat(posixPath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  stamp->size = static_cast<uint64_t>(st.st_size);
  stamp->writeTime = static_cast<uint64_t>(st.st_mtim.tv_sec) * 1000000000u +
                     static_cast<uint64_t>(st.st_mtim.tv_nsec);
  return true;
}

uint32_t GetFullPathNameA(const char* path, uint32_t size, char* buf, char** filePart) {
  if (path == nullptr || *path == 0) return 0;
  std::string full = posixPath(path);
  if (full[0] != '/') {
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return 0;
    full = std::string(here) + "/" + full;
  }
  for (char& c : full) c = c == '/' ? '\\' : c;
  const auto n = static_cast<uint32_t>(full.size());
  if (buf == nullptr || n >= size) return n + 1;
  memcpy(buf, full.c_str(), n + 1);
  if (filePart != nullptr) *filePart = buf + full.rfind('\\') + 1;
  return n;
}

}  // namespace ks::plat

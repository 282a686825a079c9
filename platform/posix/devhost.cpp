// What only the development host calls, on POSIX (so no plug-in links it): the process's
// threads, the kernel's thread ids from /proc/self/task with their names; the process ended
// at once; a path made full from the current folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/path.h"

namespace ks::plat {

using posix::posixPath;

uint32_t GetCurrentThreadId() {
  return static_cast<uint32_t>(syscall(SYS_gettid));
}

int ListProcessThreads(ThreadEntry* out, int capacity) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* e = readdir(tasks)) {
    char* end = nullptr;
    const unsigned long id = strtoul(e->d_name, &end, 10);
    if (end == e->d_name || *end != 0) continue;  // . and ..
    if (count < capacity) {
      ThreadEntry& t = out[count];
      t = ThreadEntry{static_cast<uint32_t>(id), 0, {}};
      char path[64];
      snprintf(path, sizeof path, "/proc/self/task/%lu/comm", id);
      const int fd = open(path, O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        const ssize_t n = read(fd, t.name, sizeof t.name - 1);
        close(fd);
        t.name[n > 0 ? n : 0] = 0;
        if (n > 0 && t.name[n - 1] == '\n') t.name[n - 1] = 0;
      }
    }
    count++;
  }
  closedir(tasks);
  return count;
}

bool TerminateProcess(Handle process, uint32_t code) {
  if (process != GetCurrentProcess()) return false;
  _exit(static_cast<int>(code & 0xFF));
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

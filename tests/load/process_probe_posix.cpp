#include <dirent.h>
#include <malloc.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/load/process_probe.h"

namespace ks {

namespace loadtest {

bool libraryMapped(const std::string& path, const void* address) {
  char real[PATH_MAX];
  // The maps list resolved names, so symbolic links must be followed first; a path that cannot be
  // resolved is compared as given.
  const std::string file = realpath(path.c_str(), real) != nullptr ? real : path;
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    // start-end perms offset dev inode [path]
    unsigned long start = 0, end = 0;
    if (sscanf(line.c_str(), "%lx-%lx", &start, &end) != 2) continue;
    if (at >= start && at < end) return true;
    const size_t slash = line.find('/');
    // Compared up to the line's end, so /a/libx.so does not match /a/libx.so.1.
    if (slash != std::string::npos && line.compare(slash, std::string::npos, file) == 0)
      return true;
  }
  return false;
}

int64_t memoryInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks) + static_cast<int64_t>(m.hblkhd);
}

void steadyMemoryCount() {
  mallopt(M_ARENA_MAX, 1);
}

bool icuMapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/libicu") != std::string::npos) return true;
  return false;
}

int32_t heapCount() {
  return -1;
}

namespace {

int32_t entriesOf(const char* folder) {
  DIR* d = opendir(folder);
  if (d == nullptr) return -1;
  int32_t n = 0;
  while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

}  // namespace

int32_t threadCount() {
  return entriesOf("/proc/self/task");
}

int32_t handleCount() {
  return entriesOf("/proc/self/fd") - 1;  // less the one that reads the folder
}

}  // namespace loadtest

}  // namespace ks

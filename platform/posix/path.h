// Windows paths at the POSIX system call: every backslash character becomes '/', stepping by
// GBK characters, so the second byte of a double-byte character (5C in 俓, 82 5C) stays part
// of the file name; and the running program's own path. Internal to platform/posix.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <string>

#include "platform/gbk.h"

namespace ks::plat::posix {

inline std::string posixPath(const char* path) {
  std::string p(path ? path : "");
  for (size_t i = 0, n; i < p.size(); i += n) {
    n = ks::gbk::charLength(p.data(), i, p.size());
    if (n == 1 && p[i] == '\\') p[i] = '/';
  }
  return p;
}

// The running program's path into buf (NUL-terminated), its length; 0 when it cannot be read.
// Allocates nothing: the fault handler uses it.
inline size_t selfExecutable(char* buf, size_t size) {
  const ssize_t n = size > 1 ? readlink("/proc/self/exe", buf, size - 1) : -1;
  if (n <= 0) {
    if (size > 0) buf[0] = 0;
    return 0;
  }
  buf[n] = 0;
  return static_cast<size_t>(n);
}

}  // namespace ks::plat::posix

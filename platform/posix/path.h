// Windows paths at the POSIX system call: every backslash character becomes '/', stepping by
// GBK characters, so the second byte of a double-byte character (5C in 俓, 82 5C) stays part
// of the file name. Internal to platform/posix.
#pragma once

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

}  // namespace ks::plat::posix

// The file name of a path: what follows its last '/' or '\' (a Windows path may have either).
// No allocation: the crash report uses it from the fault handler.
#pragma once

namespace ks {

namespace devhost {

inline const char* fileName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != 0; p++) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

}  // namespace devhost

}  // namespace ks

// What the programs that load a plug-in many times share: the check that counts a failure and
// prints the first 20, an entry of the API table they hand over, and the load that ends the
// program when it fails. Any thread may check.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "devhost/plugin_library.h"

namespace ks::loadtest {

inline std::atomic<int> gFailures{0};

#define LOAD_CHECK(cond, ...)                                             \
  do {                                                                    \
    if (!(cond)) {                                                        \
      if (::ks::loadtest::gFailures++ < 20) {                             \
        fprintf(stderr, "check failed: %s (line %d): ", #cond, __LINE__); \
        fprintf(stderr, __VA_ARGS__);                                     \
        fprintf(stderr, "\n");                                            \
      }                                                                   \
    }                                                                     \
  } while (0)

// One table entry: the host's name of a function (GBK) and its address.
inline std::string tableEntry(const char* gbkName, const void* f) {
  return std::string("\"") + gbkName +
         "\":" + std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f)));
}

// Loads path into lib; a library that cannot be loaded ends the program with status 2, naming
// why.
inline void loadOrExit(devhost::PluginLibrary& lib, const std::string& path) {
  std::string error;
  if (!lib.load(path, &error)) {
    fprintf(stderr, "%s\n", error.c_str());
    exit(2);
  }
}

}  // namespace ks::loadtest

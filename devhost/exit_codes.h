// The exit statuses of kestrune-host from their one list, devhost/exit_codes.def.
#pragma once

namespace ks {

namespace devhost {

enum class Exit : int {
#define KS_EXIT(name, code, meaning) name = code,
#include "devhost/exit_codes.def"
#undef KS_EXIT
};

struct ExitInfo {
  int code;
  const char* meaning;
};

inline constexpr ExitInfo kExitCodes[] = {
#define KS_EXIT(name, code, meaning) {code, meaning},
#include "devhost/exit_codes.def"
#undef KS_EXIT
};

inline int exitCode(Exit e) {
  return static_cast<int>(e);
}

}  // namespace devhost

}  // namespace ks

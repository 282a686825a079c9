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

// The outcomes a run can have at once, in the order they decide its exit status: the first
// one the run has wins (devhost/run.cpp, exitStatus), and a run with none is done (0), so a
// run with any of them never ends with 0. A library that could not be loaded ends the run
// before any of them. --help prints this table.
inline constexpr Exit kOutcomeOrder[] = {
    Exit::kCrashed,         // a crash no expect-crash line asked for
    Exit::kTimedOut,        // a call into the plug-in that did not return: the run ended there
    Exit::kHostRuleBroken,  // a FAULT line: a broken manifest, a changed record, a wrong key
    Exit::kNotRequested,    // a host call the manifest does not ask permission for
    Exit::kUnanswered,      // a call this host does not answer, with fail-unanswered
    Exit::kExpectationNotMet,
};

// The meaning of status e, from the list.
inline const char* exitMeaning(Exit e) {
  for (const ExitInfo& i : kExitCodes) {
    if (i.code == static_cast<int>(e)) return i.meaning;
  }
  return "";
}

inline int exitCode(Exit e) {
  return static_cast<int>(e);
}

}  // namespace devhost

}  // namespace ks

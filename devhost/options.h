// What the development host is asked to do: the host's set-up, the plug-in to load and the
// steps to take after the start (events, waits and, in scripts, expectations), read from the
// command line. Scripts (devhost/script.h) use the same options, one per line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devhost/expectation.h"
#include "devhost/host_side.h"
#include "host/exports.h"

namespace ks {

namespace devhost {

// What a step does: call an export with its event (one kind per export of host/exports.h,
// in the list's order, so the kind is the export's ExportId), wait, or, in a script, check
// an expectation or the crash of the event before.
enum class StepKind : uint8_t {
#define KS_EXPORT_STEP(Id, ...) Id,
  KS_PLUGIN_EXPORTS(KS_EXPORT_STEP)
#undef KS_EXPORT_STEP
      kWait,
  kAdvance,    // the moved clock forward by a duration, the plug-in settled on the way
  kAdvanceTo,  // the moved clock forward to the next time of day
  kUnload,     // _AppUnload, then the library unloaded
  kLoad,       // the library loaded again, with the handshake
  kReload,     // _AppEnd, _AppUnload, unloaded, loaded, handshake, _AppStart
  kExpect,
  kExpectCrash,
};
constexpr bool isExportEvent(StepKind k) {
  return static_cast<int>(k) < kExportCount;
}
constexpr ExportId exportOf(StepKind k) {
  return static_cast<ExportId>(k);
}

// One step after the start, in order: an event (group, private, ..., init, wait) or, in a
// script, an expectation.
struct Step {
  StepKind kind;
  std::vector<std::string> args;  // event arguments, escapes replaced
  std::optional<Expectation> expectation;
  int line = 0;        // the script line (0 for the command line)
  std::string source;  // that line as written
};

struct Options {
  HostSettings host;
  std::string pluginPath;
  std::string scriptPath;
  std::vector<Step> steps;
  bool accountsGiven = false;
  bool start = true;
  bool initNull = false;
  bool quiet = false;
  bool failUnanswered = false;  // a call of a function the host does not answer fails the run
  std::string recordPath;
  std::string manifestPath;
  bool watch = false;  // --watch: run again on every change (devhost/watch.h)
  // Where the moved clock starts (devhost/moved_clock.h); finishOptions puts kClockStartText
  // when no clock line named a time.
  int64_t clockStartMs = -1;
  int callTimeoutSeconds = 10;  // the bound on each call into the plug-in (call-timeout)
};

// Where an option may be given: set-up and events also as script lines.
enum class OptionUse { kSetUp, kEvent, kCommandLine };

struct OptionInfo {
  const char* name;  // without the leading --
  int arguments;
  OptionUse use;
  StepKind step = StepKind::kExpect;  // an event's step
};

// The option named name (without --), or null.
const OptionInfo* findOption(std::string_view name);
// The event option of a step kind ("group"), or null (the start, expectations).
const OptionInfo* eventOption(StepKind kind);

// Applies a set-up or event option to *o with its arguments as written (the texts'
// escapes are replaced here, where the option takes a text). An event becomes a step with
// line and source. False with *error for a bad value.
bool applyOption(const OptionInfo& option, const std::vector<std::string>& args, Options* o,
                 std::string* error, int line = 0, const std::string& source = std::string());

// Reads the command line (argv[0] is the program). False with *error on a bad one; *help
// when --help was asked for (nothing else is read then).
bool parseCommandLine(int argc, const char* const* argv, Options* o, std::string* error,
                      bool* help);

// Whether the steps keep the plug-in's life in order: no event while the library is
// unloaded, load only then, start only once stopped or loaded. False with *error, "LINE:
// message" for a script's step, "--name: message" for one of the command line.
bool checkStepOrder(const Options& o, std::string* error);

// Completes the options once every source was read: the default account list when none
// was given. False with *error when no plug-in was named.
bool finishOptions(Options* o, std::string* error);

enum class NumberRead { kOk, kNotANumber, kOutOfRange };
// A whole number in least…most written in base (10; 0 also takes 0x… and 0…), with nothing
// before or after it.
NumberRead readNumber(const std::string& s, int64_t least, int64_t most, int64_t* v, int base = 10);
// A whole number of 64 bits, decimal; false when it is none or out of range.
bool parseInt64(const std::string& s, int64_t* v);

}  // namespace devhost

}  // namespace ks

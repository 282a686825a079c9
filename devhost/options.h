// What the development host is asked to do: the host's set-up, the plug-in to load and the
// steps to take after the start (events, waits and, in scripts, expectations), read from the
// command line. Scripts (devhost/script.h) use the same options, one per line.
#pragma once

#include <optional>
#include <span>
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
  kExpect,
  kExpectCrash,
  kAdvance,    // the moved clock forward by a duration, the plug-in settled on the way
  kAdvanceTo,  // the moved clock forward to the next time of day
  kUnload,     // _AppUnload, then the library unloaded
  kLoad,       // the library loaded again, with the handshake
  kReload,     // _AppEnd, _AppUnload, unloaded, loaded, handshake, _AppStart
  // The plug-in's store (devhost/store_lines.h): seeding it, and expecting what it holds.
  kStore,
  kStorePut,
  kExpectStore,
  kExpectRows,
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

// A step's number argument i; the numbers were checked when the step was read.
int64_t stepNumber(const Step& s, size_t i);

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
  // The data folder to keep between runs (UTF-8; "": one of the run's own) and the file name
  // the host answers ("": the library's), devhost/data_folder.h.
  std::string dataFolder;
  std::string fileName;
  // Seconds a run may take (devhost/time_limit.h); 0 for no limit, -1 when not given (no
  // limit, a --watch run kWatchTimeLimit).
  int64_t timeLimit = -1;
  bool permissionNames = false;  // the manifest line lists the permission names
  // Where the moved clock starts (devhost/moved_clock.h); finishOptions puts kClockStartText
  // when no clock line named a time.
  int64_t clockStartMs = -1;
  int callTimeoutSeconds = 10;  // the bound on each call into the plug-in (call-timeout)
};
// The time limit of each --watch run unless one is given.
constexpr int64_t kWatchTimeLimit = 60;

// Where an option may be given: set-up and events also as script lines; the script's own
// lines (start, the expectations) only there.
enum class OptionUse : uint8_t { kEvent, kSetUp, kCommandLine, kScript };

// What an argument is: the parser checks a number against its bounds before the line's
// handler runs, and --help writes each argument by its name.
enum class ValueKind : uint8_t {
  kText,    // a text; \uXXXX, \r, \n, \t and \\ replaced
  kNumber,  // a whole number from least to most
  kName,    // a host function's name (checked by the handler against the list)
  kFile,    // a file path, taken as written
  kWord,    // a script word the handler reads (a value pattern, a manifest key)
};
struct ArgumentInfo {
  const char* name = nullptr;  // as --help writes it: "FROM", "NUMBER[=STATUS]"
  ValueKind kind = ValueKind::kText;
  int64_t least = 0;
  int64_t most = 0;
};

// The script's state as its lines are read (the command line has none): set-up lines come
// before the start, expect-crash follows an event line and ends the script.
struct ScriptProgress {
  bool started = false;
  int lastEventLine = 0;  // the line of the last event, while no other line followed it
  int crashLine = 0;      // the expect-crash line, once read
};

struct OptionInfo;
// An option or script line as given: its row, its arguments as written (escapes not replaced),
// and, in a script, its line and that line as written.
struct GivenLine {
  const OptionInfo& option;
  const std::vector<std::string>& args;
  int line = 0;
  const std::string& source;
  ScriptProgress* script = nullptr;  // null on the command line
};
// Applies a line whose arguments were counted and whose numbers were checked. False with
// *error for a bad value.
using OptionHandler = bool (*)(const GivenLine& given, Options* o, std::string* error);

constexpr int kMostArguments = 4;

// One option or script line: the row that the parser and --help read. Adding an option or a
// script line is adding its row (kOptions in devhost/options.cpp, kScriptLines in
// devhost/script.cpp) and its handler.
struct OptionInfo {
  const char* name;  // without the leading --
  OptionUse use;
  OptionHandler apply;
  // Its line in --help (UTF-8); a LF starts a further line, set under the first.
  const char8_t* help;
  ArgumentInfo arguments[kMostArguments] = {};
  bool lastRepeats = false;           // the last argument may be left out or given again and again
  StepKind step = StepKind::kExpect;  // an event's step

  // The arguments named in the row; with lastRepeats, the least count is one fewer.
  int argumentCount() const {
    int n = 0;
    while (n < kMostArguments && arguments[n].name != nullptr) n++;
    return n;
  }
  int leastArguments() const { return argumentCount() - (lastRepeats ? 1 : 0); }
  // The words after the name as --help writes them: "FROM SELF GROUP TEXT", "NAME [ARG...]".
  std::string synopsis() const;
};

// The rows of the options (events, the host's set-up, the program's own input and output),
// in the order --help lists them.
std::span<const OptionInfo> optionRows();

// The option named name (without --), or null.
const OptionInfo* findOption(std::string_view name);
// The event option of a step kind ("group"), or null (the start, expectations).
const OptionInfo* eventOption(StepKind kind);

// Applies an option or script line of *o as given: checks its number arguments, then runs
// its handler. False with *error ("NAME: ...") for a bad value.
bool applyOption(const GivenLine& given, Options* o, std::string* error);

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

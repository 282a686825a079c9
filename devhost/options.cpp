#include "devhost/options.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "devhost/host_names.h"
#include "devhost/moved_clock.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

constexpr int64_t kInt64Least = INT64_MIN, kInt64Most = INT64_MAX;
// In seconds, so 86400 is the longest wait accepted.
constexpr int64_t kLongestWait = 24 * 60 * 60;

// "a whole number from LEAST to MOST"
std::string rangeText(int64_t least, int64_t most) {
  return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
}

// "NAME: ARG is out of range: TEXT (ARG is a whole number from ...)"
std::string numberError(const char* line, const char* argument, NumberRead r,
                        const std::string& text, int64_t least, int64_t most) {
  return std::string(line) + ": " + argument + " " +
         (r == NumberRead::kOutOfRange ? "is out of range: " : "is not a number: ") + text + " (" +
         argument + " is " + rangeText(least, most) + ")";
}

// A host function name after a set-up option: one of the list (for stub, one that can be a
// stub).
bool knownName(const std::string& option, const std::string& name, std::string* error) {
  const HostFunctionInfo* f = findHostFunction(name);
  if (f == nullptr) {
    *error = option + ": " + unknownHostFunction(name);
    return false;
  }
  // A function the host answers itself is accepted as a stub name although it needs none; addStubs
  // skips it and the host's own answer stays in use.
  if (option == "stub" && !canBeStub(*f) && !hostAnswers(name)) {
    *error = "stub: " + name +
             " cannot be a stub: its method does not pass its arguments as they are, or its "
             "answer is not a text, number or flag";
    return false;
  }
  return true;
}

// The answer text of a function whose answer is a number or a flag must be one in range.
bool answerFits(const std::string& name, const std::string& text, std::string* error) {
  const HostFunctionInfo* f = findHostFunction(name);
  const std::string result = f != nullptr ? f->result : "t";
  if (result == "t" || result == "none" || f->own) return true;
  // A 32-bit answer may be written signed or unsigned, so -1 and 4294967295 both pass. A flag is 0
  // or 1, and other numbers have the full 64 bits.
  int64_t least = result == "i" ? INT32_MIN : result == "b" ? 0 : kInt64Least;
  int64_t most = result == "i" ? UINT32_MAX : result == "b" ? 1 : kInt64Most;
  int64_t v = 0;
  // Base 0 matches the strtoll call in addStubs that later reads the same text, so 0x10 is 16 in
  // both places, and 010 is 8.
  NumberRead r = readNumber(text, least, most, &v, 0);
  if (r == NumberRead::kOk) return true;
  *error = "answer: the answer of " + name + " is " + rangeText(least, most) + ", not " + text;
  return false;
}

// ---- the handlers, one per row ---------------------------------------------------------

const std::string& first(const GivenLine& g) {
  return g.args[0];
}

bool addEvent(const GivenLine& g, Options* o, std::string*) {
  Step step{g.option.step, {}, std::nullopt, g.line, g.source};
  for (const std::string& a : g.args) step.args.push_back(unescapeArgument(a));
  o->steps.push_back(std::move(step));
  return true;
}

// advance and advance-to: an event whose duration or time of day is read here.
bool addClockEvent(const GivenLine& g, Options* o, std::string* error) {
  int64_t ms = 0;
  std::string why;
  const std::string v = unescapeArgument(first(g));
  if (g.option.step == StepKind::kAdvance ? !readDuration(v, &ms, &why)
                                          : !readTimeOfDay(v, &ms, &why)) {
    *error = std::string(g.option.name) + ": " + why;
    return false;
  }
  return addEvent(g, o, error);
}

bool setClockStart(const GivenLine& g, Options* o, std::string* error) {
  const std::string v = unescapeArgument(first(g));
  if (!readDateTime(v, &o->clockStartMs)) {
    *error = "clock: not a local date and time: " + v + " (YYYY-MM-DD HH:MM[:SS], from 1970)";
    return false;
  }
  return true;
}

bool setCallTimeout(const GivenLine& g, Options* o, std::string*) {
  o->callTimeoutSeconds = static_cast<int>(strtol(first(g).c_str(), nullptr, 10));
  return true;
}

bool setKey(const GivenLine& g, Options* o, std::string*) {
  o->host.pluginKey = unescapeArgument(first(g));
  return true;
}

// A flag option: sets its flag of the options to value.
template <bool Options::*flag, bool value = true>
bool setFlag(const GivenLine&, Options* o, std::string*) {
  o->*flag = value;
  return true;
}

// A file option: keeps its path as written.
template <std::string Options::*path>
bool setPath(const GivenLine& g, Options* o, std::string*) {
  o->*path = first(g);
  return true;
}

bool addAccount(const GivenLine& g, Options* o, std::string* error) {
  const std::string& v = first(g);
  size_t eq = v.find('=');
  HostAccount acc;
  NumberRead r = readNumber(v.substr(0, eq), kInt64Least, kInt64Most, &acc.number);
  if (r != NumberRead::kOk) {
    *error = numberError("account", "NUMBER", r, v.substr(0, eq), kInt64Least, kInt64Most);
    return false;
  }
  acc.status =
      eq == std::string::npos ? defaultAccounts()[0].status : unescapeArgument(v.substr(eq + 1));
  o->host.accounts.push_back(acc);
  o->accountsGiven = true;
  return true;
}

bool setAnswer(const GivenLine& g, Options* o, std::string* error) {
  const std::string& v = first(g);
  size_t eq = v.find('=');
  if (eq == std::string::npos || eq == 0) {
    *error = "answer needs NAME=TEXT: " + v;
    return false;
  }
  const std::string function = v.substr(0, eq);
  const std::string text = unescapeArgument(v.substr(eq + 1));
  if (!knownName(g.option.name, function, error) || !answerFits(function, text, error)) {
    return false;
  }
  o->host.answers[function] = text;
  return true;
}

bool setNullAnswer(const GivenLine& g, Options* o, std::string* error) {
  if (!knownName(g.option.name, first(g), error)) return false;
  o->host.answers[first(g)] = std::nullopt;
  return true;
}

bool leaveOut(const GivenLine& g, Options* o, std::string* error) {
  if (!knownName(g.option.name, first(g), error)) return false;
  o->host.absent.insert(first(g));
  return true;
}

bool addStub(const GivenLine& g, Options* o, std::string* error) {
  if (!knownName(g.option.name, first(g), error)) return false;
  o->host.stubs.insert(first(g));
  return true;
}

bool stubAll(const GivenLine&, Options* o, std::string*) {
  o->host.stubs.insert("*");
  return true;
}

bool allowUnrequested(const GivenLine& g, Options* o, std::string* error) {
  const std::string& v = first(g);
  if (!knownName(g.option.name, v, error)) return false;
  if (!needsPermission(v)) {
    *error = "allow-unrequested: " + v +
             " needs no permission (the permission list does not name it): the plug-in may "
             "call it without asking";
    return false;
  }
  o->host.allowUnrequested.insert(v);
  return true;
}

// --help is answered before any other option is read (parseCommandLine).
bool askHelp(const GivenLine&, Options*, std::string*) {
  return true;
}

constexpr ArgumentInfo kText{"TEXT"};
constexpr ArgumentInfo kName{"NAME", ValueKind::kName};
constexpr ArgumentInfo kFile{"FILE", ValueKind::kFile};
constexpr ArgumentInfo account(const char* name) {
  return {name, ValueKind::kNumber, kInt64Least, kInt64Most};
}

// Every option, in the order --help lists them: the events (delivered in the order given),
// the host's set-up, then the program's own input and output.
constexpr OptionInfo kOptions[] = {
    {"group",
     OptionUse::kEvent,
     &addEvent,
     u8"group message (_OnGroup): sender FROM, receiving account\nSELF, group number GROUP",
     {account("FROM"), account("SELF"), account("GROUP"), kText},
     false,
     StepKind::kOnGroup},
    {"private",
     OptionUse::kEvent,
     &addEvent,
     u8"private message (_OnPrivate)",
     {account("FROM"), account("SELF"), kText},
     false,
     StepKind::kOnPrivate},
    {"guild",
     OptionUse::kEvent,
     &addEvent,
     u8"guild message (_OnGuildPush)",
     {kText},
     false,
     StepKind::kOnGuildPush},
    {"event",
     OptionUse::kEvent,
     &addEvent,
     u8"system event (_OnEvent) of type TYPE",
     {{"TYPE", ValueKind::kNumber, INT32_MIN, INT32_MAX}, kText},
     false,
     StepKind::kOnEvent},
    {"plugin-message",
     OptionUse::kEvent,
     &addEvent,
     u8"plug-in message (_OnPluginMessage), TEXT as its fourth text;\nprints the reply",
     {kText},
     false,
     StepKind::kOnPluginMessage},
    {"ticket",
     OptionUse::kEvent,
     &addEvent,
     u8"_GetTicket; prints the reply",
     {kText},
     false,
     StepKind::kGetTicket},
    {"phone-code",
     OptionUse::kEvent,
     &addEvent,
     u8"_GetPhoneVefCode; prints the reply",
     {kText},
     false,
     StepKind::kGetPhoneVefCode},
    {"app-end", OptionUse::kEvent, &addEvent, u8"call _AppEnd", {}, false, StepKind::kAppEnd},
    {"app-unload",
     OptionUse::kEvent,
     &addEvent,
     u8"call _AppUnload",
     {},
     false,
     StepKind::kAppUnload},
    {"control-panel",
     OptionUse::kEvent,
     &addEvent,
     u8"call _ControlPanel",
     {},
     false,
     StepKind::kControlPanel},
    {"init",
     OptionUse::kEvent,
     &addEvent,
     u8"call 初始化 again (a new handshake)",
     {},
     false,
     StepKind::kInitialize},
    {"wait",
     OptionUse::kEvent,
     &addEvent,
     u8"let the host run SECONDS before the next event (so the\nstatus reply has a host running "
     u8"time to show); no event",
     {{"SECONDS", ValueKind::kNumber, 0, kLongestWait}},
     false,
     StepKind::kWait},
    {"stop",
     OptionUse::kEvent,
     &addEvent,
     u8"stop the plug-in: call _AppEnd",
     {},
     false,
     StepKind::kAppEnd},
    {"unload",
     OptionUse::kEvent,
     &addEvent,
     u8"call _AppUnload, check that no thread of the plug-in still\nruns, and unload the library",
     {},
     false,
     StepKind::kUnload},
    {"load",
     OptionUse::kEvent,
     &addEvent,
     u8"load the library again (after unload) and call 初始化;\nstart then calls _AppStart",
     {},
     false,
     StepKind::kLoad},
    {"reload",
     OptionUse::kEvent,
     &addEvent,
     u8"stop, unload, load and start again: a restart",
     {},
     false,
     StepKind::kReload},
    {"advance",
     OptionUse::kEvent,
     &addClockEvent,
     u8"move the host's clock on by DURATION (10m, 90s, 1h30m,\n1d; units d h m s in that order, "
     u8"at most 366d); what falls\ndue on the way runs, in order (no event)",
     {{"DURATION", ValueKind::kWord}},
     false,
     StepKind::kAdvance},
    {"advance-to",
     OptionUse::kEvent,
     &addClockEvent,
     u8"move the host's clock on to the next HH:MM of the day\n(tomorrow's when it is that time "
     u8"now), as advance does",
     {{"HH:MM", ValueKind::kWord}},
     false,
     StepKind::kAdvanceTo},

    {"key",
     OptionUse::kSetUp,
     &setKey,
     u8"plug-in key given to 初始化 (default kestrune-dev-key)",
     {kText}},
    {"init-null", OptionUse::kSetUp, &setFlag<&Options::initNull>,
     u8"call 初始化 with two null pointers instead"},
    {"account",
     OptionUse::kSetUp,
     &addAccount,
     u8"a logged-in account in the answer of 取框架QQ, with STATUS\nas its 收发信息 (repeatable; "
     u8"default one account:\n10001=0天1时2分3秒 收0条 发0条)",
     {{"NUMBER[=STATUS]", ValueKind::kText}}},
    {"answer",
     OptionUse::kSetUp,
     &setAnswer,
     u8"host function NAME answers TEXT (for 取框架QQ: the whole\nanswer instead of the account "
     u8"list)",
     {{"NAME=TEXT", ValueKind::kText}}},
    {"null-answer",
     OptionUse::kSetUp,
     &setNullAnswer,
     u8"host function NAME answers a null pointer",
     {kName}},
    {"absent",
     OptionUse::kSetUp,
     &leaveOut,
     u8"leave host function NAME out of the API table",
     {kName}},
    {"stub",
     OptionUse::kSetUp,
     &addStub,
     u8"also offer host function NAME as a recording stub: it\nrecords its words and answers its "
     u8"--answer text (a number\nfor boolean and integer results), else an empty text or 0;\nonly "
     u8"functions whose methods pass their arguments unchanged\n(their words follow from the "
     u8"argument kinds)",
     {kName}},
    {"stub-all", OptionUse::kSetUp, &stubAll, u8"offer every such host function as a stub"},
    {"fail-unanswered", OptionUse::kSetUp, &setFlag<&Options::failUnanswered>,
     u8"a call of a host function this host does not answer fails\nthe run (exit status 8)"},
    {"allow-unrequested",
     OptionUse::kSetUp,
     &allowUnrequested,
     u8"the plug-in may call host function NAME although its\nmanifest does not ask permission "
     u8"for it (repeatable)",
     {kName}},
    {"no-start", OptionUse::kSetUp, &setFlag<&Options::start, false>, u8"do not call _AppStart"},
    {"clock",
     OptionUse::kSetUp,
     &setClockStart,
     u8"the local time the host's clock starts at, \"YYYY-MM-DD\nHH:MM[:SS]\" (default "
     u8"2026-01-05 09:00:00, a Monday)",
     {{"DATE-TIME", ValueKind::kText}}},
    {"call-timeout",
     OptionUse::kSetUp,
     &setCallTimeout,
     u8"the bound on each call into the plug-in (default 10):\none that does not return in "
     u8"time ends the run (exit\nstatus 11)",
     {{"SECONDS", ValueKind::kNumber, 1, kLongestWait}}},

    {"script",
     OptionUse::kCommandLine,
     &setPath<&Options::scriptPath>,
     u8"take the events from the scenario script FILE (below);\nevents may then not be given on "
     u8"the command line",
     {kFile}},
    {"record",
     OptionUse::kCommandLine,
     &setPath<&Options::recordPath>,
     u8"write one record line per host call to FILE (- = stdout)",
     {kFile}},
    {"manifest",
     OptionUse::kCommandLine,
     &setPath<&Options::manifestPath>,
     u8"write the manifest text, converted to UTF-8, to FILE",
     {kFile}},
    {"quiet", OptionUse::kCommandLine, &setFlag<&Options::quiet>,
     u8"print only record lines sent to stdout and errors"},
    {"watch", OptionUse::kCommandLine, &setFlag<&Options::watch>,
     u8"run again whenever PLUGIN or the script changes (a\nrebuild, an edit) or a line is typed, "
     u8"each run in a process\nof its own on a private copy of PLUGIN, with one summary\nline per "
     u8"run (\"watch: TIME run N: passed\" or what failed,\nthe exit status, the time); Ctrl-C or "
     u8"the end of input ends\nit with the last run's exit status"},
    {"help", OptionUse::kCommandLine, &askHelp, u8"this text"},
};

}  // namespace

std::string OptionInfo::synopsis() const {
  std::string out;
  const int n = argumentCount();
  for (int i = 0; i < n; i++) {
    if (i > 0) out += ' ';
    const bool repeats = lastRepeats && i == n - 1;
    out += repeats ? std::string("[") + arguments[i].name + "...]" : arguments[i].name;
  }
  return out;
}

std::span<const OptionInfo> optionRows() {
  return kOptions;
}

NumberRead readNumber(const std::string& s, int64_t least, int64_t most, int64_t* v, int base) {
  // strtoll would skip leading white space, so " 5" has to be refused here.
  if (s.empty() || isspace(static_cast<unsigned char>(s[0]))) return NumberRead::kNotANumber;
  char* end = nullptr;
  // On overflow strtoll returns the nearest limit, which can lie inside least to most. Only errno
  // tells that case apart, and strtoll does not clear it on success.
  errno = 0;
  long long x = strtoll(s.c_str(), &end, base);
  // No digits at all leaves end at the start; "12x" leaves it at the x.
  if (end == s.c_str() || *end != 0) return NumberRead::kNotANumber;
  if (errno == ERANGE || x < least || x > most) return NumberRead::kOutOfRange;
  *v = x;
  return NumberRead::kOk;
}

int64_t stepNumber(const Step& s, size_t i) {
  int64_t v = 0;
  parseInt64(s.args[i], &v);
  return v;
}

bool parseInt64(const std::string& s, int64_t* v) {
  return readNumber(s, kInt64Least, kInt64Most, v) == NumberRead::kOk;
}

const OptionInfo* findOption(std::string_view name) {
  for (const OptionInfo& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

const OptionInfo* eventOption(StepKind kind) {
  for (const OptionInfo& o : kOptions) {
    if (o.use == OptionUse::kEvent && o.step == kind) return &o;
  }
  return nullptr;
}

bool applyOption(const GivenLine& given, Options* o, std::string* error) {
  const OptionInfo& row = given.option;
  for (int i = 0; i < row.argumentCount() && i < static_cast<int>(given.args.size()); i++) {
    const ArgumentInfo& a = row.arguments[i];
    if (a.kind != ValueKind::kNumber) continue;
    const std::string text = unescapeArgument(given.args[i]);
    int64_t v = 0;
    NumberRead r = readNumber(text, a.least, a.most, &v);
    if (r == NumberRead::kOk) continue;
    *error = numberError(row.name, a.name, r, text, a.least, a.most);
    return false;
  }
  return row.apply(given, o, error);
}

bool parseCommandLine(int argc, const char* const* argv, Options* o, std::string* error,
                      bool* help) {
  o->host.accounts.clear();
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      *help = true;
      return true;
    }
    const OptionInfo* option = a.starts_with("--") ? findOption(a.substr(2)) : nullptr;
    if (option != nullptr) {
      const int count = option->argumentCount();
      if (i + count >= argc) {
        *error = a + " needs " + std::to_string(count) + " argument(s)";
        return false;
      }
      std::vector<std::string> args(argv + i + 1, argv + i + 1 + count);
      i += count;
      if (!applyOption(GivenLine{*option, args, 0, std::string()}, o, error)) {
        *error = "--" + *error;
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (o->pluginPath.empty()) {
      o->pluginPath = a;
    } else {
      *error = "unexpected argument " + a + " (one plug-in path only)";
      return false;
    }
  }
  if (!o->scriptPath.empty() && !o->steps.empty()) {
    *error = "with --script the events come from the script alone";
    return false;
  }
  return checkStepOrder(*o, error);
}

bool checkStepOrder(const Options& o, std::string* error) {
  enum class Life { kRunning, kStopped, kUnloaded };
  Life life = o.start ? Life::kRunning : Life::kStopped;
  std::string unloadedBy;
  for (const Step& s : o.steps) {
    const OptionInfo* option = eventOption(s.kind);
    const std::string name = s.kind == StepKind::kAppStart ? "start"
                             : option != nullptr           ? option->name
                                                           : "";
    auto fail = [&](const std::string& why) {
      *error = (s.line > 0 ? std::to_string(s.line) + ": " : "--") + why;
      return false;
    };
    const bool needsLibrary =
        isExportEvent(s.kind) || s.kind == StepKind::kUnload || s.kind == StepKind::kReload;
    if (life == Life::kUnloaded && needsLibrary) {
      return fail(name + ": the library is not loaded (" + unloadedBy +
                  " unloaded it); load it again first");
    }
    switch (s.kind) {
      case StepKind::kAppStart:
        if (life == Life::kRunning) {
          return fail("start after the plug-in was started (stop it first)");
        }
        life = Life::kRunning;
        break;
      case StepKind::kAppEnd:
        life = Life::kStopped;
        break;
      case StepKind::kUnload:
        life = Life::kUnloaded;
        unloadedBy = s.line > 0 ? "line " + std::to_string(s.line) : "--unload";
        break;
      case StepKind::kLoad:
        if (life != Life::kUnloaded) return fail("load: the library is loaded (unload it first)");
        life = Life::kStopped;
        break;
      case StepKind::kReload:
        life = Life::kRunning;
        break;
      default:
        break;
    }
  }
  return true;
}

bool finishOptions(Options* o, std::string* error) {
  if (o->pluginPath.empty()) {
    *error = "no plug-in library given";
    return false;
  }
  if (!o->accountsGiven) o->host.accounts = defaultAccounts();
  if (o->clockStartMs < 0) readDateTime(kClockStartText, &o->clockStartMs);
  o->host.offerClock = true;
  return true;
}

}  // namespace devhost

}  // namespace ks

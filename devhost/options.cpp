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

const OptionInfo kOptions[] = {
    // Events, delivered in the order given.
    {"group", 4, OptionUse::kEvent, StepKind::kOnGroup},
    {"private", 3, OptionUse::kEvent, StepKind::kOnPrivate},
    {"guild", 1, OptionUse::kEvent, StepKind::kOnGuildPush},
    {"event", 2, OptionUse::kEvent, StepKind::kOnEvent},
    {"plugin-message", 1, OptionUse::kEvent, StepKind::kOnPluginMessage},
    {"ticket", 1, OptionUse::kEvent, StepKind::kGetTicket},
    {"phone-code", 1, OptionUse::kEvent, StepKind::kGetPhoneVefCode},
    {"app-end", 0, OptionUse::kEvent, StepKind::kAppEnd},
    {"app-unload", 0, OptionUse::kEvent, StepKind::kAppUnload},
    {"control-panel", 0, OptionUse::kEvent, StepKind::kControlPanel},
    {"init", 0, OptionUse::kEvent, StepKind::kInitialize},
    {"wait", 1, OptionUse::kEvent, StepKind::kWait},
    // The plug-in's life and the moved clock.
    {"stop", 0, OptionUse::kEvent, StepKind::kAppEnd},
    {"start", 0, OptionUse::kEvent, StepKind::kAppStart},
    {"unload", 0, OptionUse::kEvent, StepKind::kUnload},
    {"load", 0, OptionUse::kEvent, StepKind::kLoad},
    {"reload", 0, OptionUse::kEvent, StepKind::kReload},
    {"advance", 1, OptionUse::kEvent, StepKind::kAdvance},
    {"advance-to", 1, OptionUse::kEvent, StepKind::kAdvanceTo},
    // The host's set-up.
    {"key", 1, OptionUse::kSetUp},
    {"init-null", 0, OptionUse::kSetUp},
    {"account", 1, OptionUse::kSetUp},
    {"answer", 1, OptionUse::kSetUp},
    {"null-answer", 1, OptionUse::kSetUp},
    {"absent", 1, OptionUse::kSetUp},
    {"stub", 1, OptionUse::kSetUp},
    {"stub-all", 0, OptionUse::kSetUp},
    {"no-start", 0, OptionUse::kSetUp},
    {"fail-unanswered", 0, OptionUse::kSetUp},
    {"allow-unrequested", 1, OptionUse::kSetUp},
    {"clock", 1, OptionUse::kSetUp},
    {"call-timeout", 1, OptionUse::kSetUp},
    // The program's own input and output.
    {"script", 1, OptionUse::kCommandLine},
    {"record", 1, OptionUse::kCommandLine},
    {"manifest", 1, OptionUse::kCommandLine},
    {"quiet", 0, OptionUse::kCommandLine},
    {"watch", 0, OptionUse::kCommandLine},
    {"help", 0, OptionUse::kCommandLine},
};

// A number argument of an event: its index, its name in --help and its range.
struct NumberArgument {
  size_t index;
  const char* name;
  int64_t least;
  int64_t most;
};

constexpr int64_t kInt64Least = INT64_MIN, kInt64Most = INT64_MAX;
constexpr int64_t kLongestWait = 24 * 60 * 60;

std::vector<NumberArgument> numberArguments(StepKind event) {
  switch (event) {
    case StepKind::kOnGroup:
      return {{0, "FROM", kInt64Least, kInt64Most},
              {1, "SELF", kInt64Least, kInt64Most},
              {2, "GROUP", kInt64Least, kInt64Most}};
    case StepKind::kOnPrivate:
      return {{0, "FROM", kInt64Least, kInt64Most}, {1, "SELF", kInt64Least, kInt64Most}};
    case StepKind::kOnEvent:
      return {{0, "TYPE", INT32_MIN, INT32_MAX}};
    case StepKind::kWait:
      return {{0, "SECONDS", 0, kLongestWait}};
    default:
      return {};
  }
}

// "a number from LEAST to MOST"
std::string rangeText(int64_t least, int64_t most) {
  return "a whole number from " + std::to_string(least) + " to " + std::to_string(most);
}

// The event's numbers, checked before anything runs.
bool numbersAreNumbers(const OptionInfo& event, const std::vector<std::string>& args,
                       std::string* error) {
  for (const NumberArgument& n : numberArguments(event.step)) {
    int64_t v = 0;
    NumberRead r = readNumber(args[n.index], n.least, n.most, &v);
    if (r == NumberRead::kOk) continue;
    *error = std::string(event.name) + ": " + n.name + " " +
             (r == NumberRead::kOutOfRange ? "is out of range: " : "is not a number: ") +
             args[n.index] + " (" + n.name + " is " + rangeText(n.least, n.most) + ")";
    return false;
  }
  return true;
}

// The duration of advance and the time of day of advance-to.
bool clockArgumentFits(const OptionInfo& event, const std::vector<std::string>& args,
                       std::string* error) {
  int64_t ms = 0;
  std::string why;
  if (event.step == StepKind::kAdvance && !readDuration(args[0], &ms, &why)) {
    *error = "advance: " + why;
    return false;
  }
  if (event.step == StepKind::kAdvanceTo && !readTimeOfDay(args[0], &ms, &why)) {
    *error = "advance-to: " + why;
    return false;
  }
  return true;
}

// A host function name after a set-up option: one of the list (for stub, one that can be a
// stub).
bool knownName(const std::string& option, const std::string& name, std::string* error) {
  const HostFunctionInfo* f = findHostFunction(name);
  if (f == nullptr) {
    *error = option + ": " + unknownHostFunction(name);
    return false;
  }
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
  int64_t least = result == "i" ? INT32_MIN : result == "b" ? 0 : kInt64Least;
  int64_t most = result == "i" ? UINT32_MAX : result == "b" ? 1 : kInt64Most;
  int64_t v = 0;
  NumberRead r = readNumber(text, least, most, &v, 0);
  if (r == NumberRead::kOk) return true;
  *error = "answer: the answer of " + name + " is " + rangeText(least, most) + ", not " + text;
  return false;
}

}  // namespace

NumberRead readNumber(const std::string& s, int64_t least, int64_t most, int64_t* v, int base) {
  if (s.empty() || isspace(static_cast<unsigned char>(s[0]))) return NumberRead::kNotANumber;
  char* end = nullptr;
  errno = 0;
  long long x = strtoll(s.c_str(), &end, base);
  if (end == s.c_str() || *end != 0) return NumberRead::kNotANumber;
  if (errno == ERANGE || x < least || x > most) return NumberRead::kOutOfRange;
  *v = x;
  return NumberRead::kOk;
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

bool applyOption(const OptionInfo& option, const std::vector<std::string>& args, Options* o,
                 std::string* error, int line, const std::string& source) {
  const std::string name = option.name;
  const std::string v = args.empty() ? std::string() : args[0];
  if (option.use == OptionUse::kEvent) {
    Step step{option.step, {}, std::nullopt, line, source};
    for (const std::string& a : args) step.args.push_back(unescapeArgument(a));
    if (!numbersAreNumbers(option, step.args, error) ||
        !clockArgumentFits(option, step.args, error)) {
      return false;
    }
    o->steps.push_back(std::move(step));
  } else if (name == "key") {
    o->host.pluginKey = unescapeArgument(v);
  } else if (name == "init-null") {
    o->initNull = true;
  } else if (name == "account") {
    size_t eq = v.find('=');
    HostAccount acc;
    NumberRead r = readNumber(v.substr(0, eq), kInt64Least, kInt64Most, &acc.number);
    if (r != NumberRead::kOk) {
      *error = std::string("account: NUMBER ") +
               (r == NumberRead::kOutOfRange ? "is out of range: " : "is not a number: ") +
               v.substr(0, eq) + " (NUMBER is " + rangeText(kInt64Least, kInt64Most) + ")";
      return false;
    }
    acc.status =
        eq == std::string::npos ? defaultAccounts()[0].status : unescapeArgument(v.substr(eq + 1));
    o->host.accounts.push_back(acc);
    o->accountsGiven = true;
  } else if (name == "answer") {
    size_t eq = v.find('=');
    if (eq == std::string::npos || eq == 0) {
      *error = "answer needs NAME=TEXT: " + v;
      return false;
    }
    const std::string function = v.substr(0, eq);
    const std::string text = unescapeArgument(v.substr(eq + 1));
    if (!knownName(name, function, error) || !answerFits(function, text, error)) return false;
    o->host.answers[function] = text;
  } else if (name == "null-answer") {
    if (!knownName(name, v, error)) return false;
    o->host.answers[v] = std::nullopt;
  } else if (name == "absent") {
    if (!knownName(name, v, error)) return false;
    o->host.absent.insert(v);
  } else if (name == "stub") {
    if (!knownName(name, v, error)) return false;
    o->host.stubs.insert(v);
  } else if (name == "stub-all") {
    o->host.stubs.insert("*");
  } else if (name == "no-start") {
    o->start = false;
  } else if (name == "fail-unanswered") {
    o->failUnanswered = true;
  } else if (name == "allow-unrequested") {
    if (!knownName(name, v, error)) return false;
    if (!needsPermission(v)) {
      *error = "allow-unrequested: " + v +
               " needs no permission (the permission list does not name it): the plug-in may "
               "call it without asking";
      return false;
    }
    o->host.allowUnrequested.insert(v);
  } else if (name == "clock") {
    if (!readDateTime(v, &o->clockStartMs)) {
      *error = "clock: not a local date and time: " + v + " (YYYY-MM-DD HH:MM[:SS], from 1970)";
      return false;
    }
  } else if (name == "call-timeout") {
    int64_t seconds = 0;
    if (readNumber(v, 1, kLongestWait, &seconds) != NumberRead::kOk) {
      *error = "call-timeout: SECONDS is not " + rangeText(1, kLongestWait) + ": " + v;
      return false;
    }
    o->callTimeoutSeconds = static_cast<int>(seconds);
  } else if (name == "script") {
    o->scriptPath = v;
  } else if (name == "record") {
    o->recordPath = v;
  } else if (name == "manifest") {
    o->manifestPath = v;
  } else if (name == "quiet") {
    o->quiet = true;
  } else if (name == "watch") {
    o->watch = true;
  }
  return true;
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
      if (i + option->arguments >= argc) {
        *error = a + " needs " + std::to_string(option->arguments) + " argument(s)";
        return false;
      }
      std::vector<std::string> args(argv + i + 1, argv + i + 1 + option->arguments);
      i += option->arguments;
      if (!applyOption(*option, args, o, error)) {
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
    const std::string name = option != nullptr ? option->name : "";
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
        if (life == Life::kRunning)
          return fail("start after the plug-in was started (stop it first)");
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
  return true;
}

}  // namespace devhost

}  // namespace ks

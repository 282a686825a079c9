#include "devhost/options.h"

#include <cstdlib>

#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

const OptionInfo kOptions[] = {
    // Events, delivered in the order given.
    {"group", 4, OptionUse::kEvent},
    {"private", 3, OptionUse::kEvent},
    {"guild", 1, OptionUse::kEvent},
    {"event", 2, OptionUse::kEvent},
    {"plugin-message", 1, OptionUse::kEvent},
    {"ticket", 1, OptionUse::kEvent},
    {"phone-code", 1, OptionUse::kEvent},
    {"app-end", 0, OptionUse::kEvent},
    {"app-unload", 0, OptionUse::kEvent},
    {"control-panel", 0, OptionUse::kEvent},
    {"init", 0, OptionUse::kEvent},
    {"wait", 1, OptionUse::kEvent},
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
    // The program's own input and output.
    {"script", 1, OptionUse::kCommandLine},
    {"record", 1, OptionUse::kCommandLine},
    {"manifest", 1, OptionUse::kCommandLine},
    {"quiet", 0, OptionUse::kCommandLine},
    {"help", 0, OptionUse::kCommandLine},
};

// Which arguments of an event are numbers (indexes), checked before anything runs.
bool numbersAreNumbers(const std::string& event, const std::vector<std::string>& args,
                       std::string* error) {
  std::vector<size_t> numbers;
  const char* what = "";
  if (event == "group") {
    numbers = {0, 1, 2};
    what = "numbers for FROM SELF GROUP";
  } else if (event == "private") {
    numbers = {0, 1};
    what = "numbers for FROM SELF";
  } else if (event == "event") {
    numbers = {0};
    what = "a number for TYPE";
  } else if (event == "wait") {
    numbers = {0};
    what = "a number of seconds";
  }
  for (size_t i : numbers) {
    int64_t v = 0;
    if (!parseInt64(args[i], &v) || (event == "wait" && v < 0)) {
      *error = event + " needs " + what + ": " + args[i];
      return false;
    }
  }
  return true;
}

}  // namespace

bool parseInt64(const std::string& s, int64_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long x = strtoll(s.c_str(), &end, 10);
  if (*end != 0) return false;
  *v = x;
  return true;
}

const OptionInfo* findOption(std::string_view name) {
  for (const OptionInfo& o : kOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

bool applyOption(const OptionInfo& option, const std::vector<std::string>& args, Options* o,
                 std::string* error, int line, const std::string& source) {
  const std::string name = option.name;
  const std::string v = args.empty() ? std::string() : args[0];
  if (option.use == OptionUse::kEvent) {
    Step step{name, {}, std::nullopt, line, source};
    for (const std::string& a : args) step.args.push_back(unescapeArgument(a));
    if (!numbersAreNumbers(name, step.args, error)) return false;
    o->steps.push_back(std::move(step));
  } else if (name == "key") {
    o->host.pluginKey = unescapeArgument(v);
  } else if (name == "init-null") {
    o->initNull = true;
  } else if (name == "account") {
    size_t eq = v.find('=');
    HostAccount acc;
    if (!parseInt64(v.substr(0, eq), &acc.number)) {
      *error = "account needs a number: " + v;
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
    o->host.answers[v.substr(0, eq)] = unescapeArgument(v.substr(eq + 1));
  } else if (name == "null-answer") {
    o->host.answers[v] = std::nullopt;
  } else if (name == "absent") {
    o->host.absent.insert(v);
  } else if (name == "stub") {
    o->host.stubs.insert(v);
  } else if (name == "stub-all") {
    o->host.stubs.insert("*");
  } else if (name == "no-start") {
    o->start = false;
  } else if (name == "script") {
    o->scriptPath = v;
  } else if (name == "record") {
    o->recordPath = v;
  } else if (name == "manifest") {
    o->manifestPath = v;
  } else if (name == "quiet") {
    o->quiet = true;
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
  return true;
}

bool finishOptions(Options* o, std::string* error) {
  if (o->pluginPath.empty()) {
    *error = "no plug-in library given";
    return false;
  }
  if (!o->accountsGiven) o->host.accounts = defaultAccounts();
  return true;
}

}  // namespace devhost

}  // namespace ks

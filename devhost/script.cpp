#include "devhost/script.h"

#include <cstdio>

#include "devhost/call_arguments.h"
#include "devhost/host_names.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// ---- the script's own lines ------------------------------------------------------------

bool fromWord(const std::string& word, ValuePattern* p, std::string* error) {
  return ValuePattern::fromWord(unescapeArgument(word), p, error);
}

// start: the plug-in's start; once it was started, the event that calls _AppStart again
// (after stop or load; checkStepOrder checks which).
bool startLine(const GivenLine& g, Options* o, std::string*) {
  if (g.script->started) {
    o->steps.push_back(Step{StepKind::kAppStart, {}, std::nullopt, g.line, g.source});
    g.script->lastEventLine = g.line;
    return true;
  }
  g.script->started = true;
  g.script->lastEventLine = 0;
  return true;
}

// expect, expect-none, expect-reply and expect-manifest: an expectation step.
bool expectLine(const GivenLine& g, Options* o, std::string* error) {
  g.script->started = true;
  g.script->lastEventLine = 0;
  const std::string command = g.option.name;
  const std::vector<std::string>& words = g.args;
  Expectation e;
  size_t firstValue = 1;
  if (command == "expect-reply") {
    e.kind = Expectation::Kind::kReply;
    firstValue = 0;
  } else if (command == "expect-manifest") {
    e.kind = Expectation::Kind::kManifest;
    e.name = unescapeArgument(words[0]);
  } else {
    e.kind = command == "expect" ? Expectation::Kind::kCall : Expectation::Kind::kNoCall;
    e.name = words[0];
    bool any = e.kind == Expectation::Kind::kNoCall && e.name == "*";
    std::optional<std::vector<ArgumentSlot>> slots = argumentsOf(e.name);
    if (!any && !slots) {
      *error = unknownHostFunction(e.name);
      return false;
    }
    size_t given = words.size() - 1;
    if (any && given > 0) {
      *error = "expect-none * takes no arguments";
      return false;
    }
    if (slots && given > slots->size()) {
      *error = e.name + " takes " + std::to_string(slots->size()) + " argument(s) after the key";
      return false;
    }
  }
  for (size_t i = firstValue; i < words.size(); i++) {
    e.values.emplace_back();
    if (!fromWord(words[i], &e.values.back(), error)) return false;
  }
  o->steps.push_back(Step{StepKind::kExpect, {}, std::move(e), g.line, g.source});
  return true;
}

// expect-crash: the event of the line before must crash the plug-in.
bool expectCrashLine(const GivenLine& g, Options* o, std::string* error) {
  if (g.script->lastEventLine == 0) {
    *error = "expect-crash must follow the event line that crashes the plug-in";
    return false;
  }
  g.script->crashLine = g.line;
  o->steps.push_back(Step{StepKind::kExpectCrash, {}, std::nullopt, g.line, g.source});
  return true;
}

// store, store-put, expect-store and expect-rows: a step on the plug-in's store, its texts
// with their escapes replaced.
bool storeLine(const GivenLine& g, Options* o, std::string*) {
  g.script->started = true;
  g.script->lastEventLine = 0;
  const std::string command = g.option.name;
  const StepKind kind = command == "store"          ? StepKind::kStore
                        : command == "store-put"    ? StepKind::kStorePut
                        : command == "expect-store" ? StepKind::kExpectStore
                                                    : StepKind::kExpectRows;
  std::vector<std::string> args;
  for (const std::string& w : g.args) args.push_back(unescapeArgument(w));
  o->steps.push_back(Step{kind, std::move(args), std::nullopt, g.line, g.source});
  return true;
}

constexpr ArgumentInfo kValue{"VALUE", ValueKind::kWord};
constexpr ArgumentInfo kFunction{"NAME", ValueKind::kName};
constexpr ArgumentInfo kCallArgument{"ARG", ValueKind::kWord};

// The lines only a script has, in the order --help lists them.
constexpr OptionInfo kScriptLines[] = {
    {"start", OptionUse::kScript, &startLine,
     u8"start the plug-in here: load it, call 初始化 and _AppStart\n(not with no-start); without "
     u8"it the first line that is no\nset-up line starts it. Once started, start calls "
     u8"_AppStart\nagain, after stop or load"},
    {"expect",
     OptionUse::kScript,
     &expectLine,
     u8"the plug-in called host function NAME with these arguments:\nthe first call of NAME since "
     u8"the start that no earlier\nexpect matched and whose arguments match ARG... in order\n"
     u8"(arguments after the plug-in key; those left out are not\ncompared). The call counts as "
     u8"matched from then on.",
     {kFunction, kCallArgument},
     true},
    {"expect-none",
     OptionUse::kScript,
     &expectLine,
     u8"no call of NAME (* for any host function) with matching\narguments since the last event "
     u8"line, other than calls an\nexpect matched",
     {kFunction, kCallArgument},
     true},
    {"expect-reply",
     OptionUse::kScript,
     &expectLine,
     u8"the answer of the last event line's export: the text of\n_OnPluginMessage, _GetTicket, "
     u8"_GetPhoneVefCode or 初始化\n(init: the manifest), the number the others return; after\n"
     u8"the start that of _AppStart",
     {kValue}},
    {"expect-manifest",
     OptionUse::kScript,
     &expectLine,
     u8"the manifest of the last handshake: KEY permissions is the\nnumber of permission entries, "
     u8"an entry key (useproaddres,\ngroupmsaddres, ...) the export at its address (the number\n"
     u8"when none is there), any other KEY a path into the manifest\n(appname, "
     u8"data.needapilist.输出日志.desc) giving its text",
     {{"KEY", ValueKind::kWord}, kValue}},
    {"store",
     OptionUse::kScript,
     &storeLine,
     u8"run SQL on the plug-in's store (store.db in its data\nfolder) with ARG... bound to its "
     u8"? in order (a decimal\ninteger as an integer, any other word as a text)",
     {{"SQL", ValueKind::kText}, {"ARG", ValueKind::kText}},
     true},
    {"store-put",
     OptionUse::kScript,
     &storeLine,
     u8"put VALUE (bound as store binds it) under KEY in the\nstore's key-value table",
     {{"KEY", ValueKind::kText}, {"VALUE", ValueKind::kText}}},
    {"expect-store",
     OptionUse::kScript,
     &storeLine,
     u8"the store's key-value table holds VALUE under KEY\n(written as expect-rows writes a "
     u8"column)",
     {{"KEY", ValueKind::kText}, {"VALUE", ValueKind::kText}}},
    {"expect-rows",
     OptionUse::kScript,
     &storeLine,
     u8"SQL on the plug-in's store answers exactly ROW... in\norder, each the columns joined by "
     u8"| (integers in\ndecimal, texts as they are, null, blobs x'hex'); no\nROW: no rows",
     {{"SQL", ValueKind::kText}, {"ROW", ValueKind::kText}},
     true},
    {"expect-crash", OptionUse::kScript, &expectCrashLine,
     u8"the event line just before crashes the plug-in; nothing\nmay follow (the crash ends the "
     u8"run, which then exits as\nif the script had ended there)"},
};

// The row of a script line's command: the script's own lines, then the options.
const OptionInfo* findScriptLine(const std::string& command) {
  for (const OptionInfo& row : kScriptLines) {
    if (command == row.name) return &row;
  }
  return findOption(command);
}

// "takes 1 word(s) after it", "takes at least 1 ...", "takes 0 or 1 ...".
std::string wordCountText(const OptionInfo& row) {
  const int least = row.leastArguments();
  if (row.lastRepeats) return "at least " + std::to_string(least);
  if (least == row.argumentCount()) return std::to_string(least);
  return std::to_string(least) + " or " + std::to_string(row.argumentCount());
}

class ScriptReader {
 public:
  ScriptReader(Options* o, std::string* error) : o_(o), error_(error) {}

  bool line(int number, std::string_view text) {
    number_ = number;
    size_t begin = text.find_first_not_of(" \t");
    source_ = begin == std::string_view::npos ? std::string() : std::string(text.substr(begin));
    while (!source_.empty() && isBlank(source_.back())) source_.pop_back();
    if (!isUtf8(text)) return fail("the line is not UTF-8");
    std::vector<ScriptWord> words;
    std::string why;
    if (!splitScriptLine(text, &words, &why)) return fail(why);
    if (words.empty()) return true;
    if (progress_.crashLine > 0) {
      return fail("nothing can follow expect-crash (line " + std::to_string(progress_.crashLine) +
                  "): the plug-in's crash ends the run");
    }
    const std::string command = words[0].text;
    const OptionInfo* row = findScriptLine(command);
    if (row == nullptr) return fail("unknown command " + command);
    if (row->use == OptionUse::kCommandLine) {
      return fail(command + " is given on the command line, not in a script");
    }
    std::vector<std::string> args;
    for (size_t i = 1; i < words.size(); i++) args.push_back(words[i].text);
    if (!countFits(*row, static_cast<int>(args.size()))) {
      return fail(row->use == OptionUse::kScript
                      ? command + " takes " + wordCountText(*row) + " word(s) after it"
                      : command + " takes " + std::to_string(row->argumentCount()) +
                            " argument(s)");
    }
    if (row->use == OptionUse::kSetUp && progress_.started) {
      return fail("set-up line " + command +
                  " after the plug-in was started (set-up lines come before the first event)");
    }
    if (!applyOption(GivenLine{*row, args, number_, source_, &progress_}, o_, &why)) {
      return fail(why);
    }
    if (row->use == OptionUse::kEvent) {
      progress_.started = true;
      progress_.lastEventLine = row->step != StepKind::kWait ? number_ : 0;
    } else if (row->use == OptionUse::kSetUp) {
      progress_.lastEventLine = 0;
    }
    return true;
  }

 private:
  static bool countFits(const OptionInfo& row, int n) {
    return n >= row.leastArguments() && (row.lastRepeats || n <= row.argumentCount());
  }

  bool fail(const std::string& message) {
    *error_ = std::to_string(number_) + ": " + message;
    return false;
  }

  Options* o_;
  std::string* error_;
  int number_ = 0;
  std::string source_;
  ScriptProgress progress_;
};

}  // namespace

std::span<const OptionInfo> scriptLineRows() {
  return kScriptLines;
}

// Each round skips blanks and reads one word. Quotes and # count only at the start of a word: a#b
// is one word, and "" gives an empty one.
bool splitScriptLine(std::string_view line, std::vector<ScriptWord>* words, std::string* error) {
  words->clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && isBlank(line[i])) i++;
    if (i == line.size() || line[i] == '#') return true;
    ScriptWord w;
    if (line[i] == '"') {
      w.quoted = true;
      size_t open = i++;
      while (i < line.size() && line[i] != '"') {
        // A backslash is taken together with the character after it, so in "a\\" the second
        // backslash cannot escape the closing quote.
        if (line[i] == '\\' && i + 1 < line.size()) {
          // \" is the quote itself; every other escape is kept for the text's own reading.
          if (line[i + 1] == '"') {
            w.text += '"';
          } else {
            w.text += line.substr(i, 2);
          }
          i += 2;
        } else {
          w.text += line[i++];
        }
      }
      if (i == line.size()) {
        *error = "the quote at column " + std::to_string(open + 1) + " is not closed";
        return false;
      }
      i++;
      // i is now one past the closing quote counted from 0, which equals the quote's own column
      // counted from 1.
      if (i < line.size() && !isBlank(line[i])) {
        *error = "a blank must follow the closing quote at column " + std::to_string(i);
        return false;
      }
    } else {
      while (i < line.size() && !isBlank(line[i])) w.text += line[i++];
    }
    words->push_back(std::move(w));
  }
}

bool parseScript(std::string_view text, const std::string& name, Options* o, std::string* error) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  ScriptReader reader(o, error);
  int number = 0;
  while (!text.empty() || number == 0) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!reader.line(++number, line)) {
      *error = name + ":" + *error;
      return false;
    }
  }
  if (!checkStepOrder(*o, error)) {
    *error = name + ":" + *error;
    return false;
  }
  return true;
}

bool loadScript(Options* o, std::string* error) {
  FILE* f = fopen(o->scriptPath.c_str(), "rb");
  if (f == nullptr) {
    *error = "cannot read the script " + o->scriptPath;
    return false;
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  return parseScript(text, o->scriptPath, o, error);
}

}  // namespace devhost

}  // namespace ks

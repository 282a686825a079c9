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

// Whether s is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80                ? 0
                : c >= 0xC2 && c < 0xE0 ? 1
                : c >= 0xE0 && c < 0xF0 ? 2
                : c >= 0xF0 && c < 0xF5 ? 3
                                        : -1;
    if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) return false;
    uint32_t cp = c & (0x7F >> extra);
    for (int k = 1; k <= extra; k++) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = cp << 6 | (d & 0x3F);
    }
    if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) ||
        (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
      return false;
    }
    i += 1 + extra;
  }
  return true;
}

// The commands only a script has, with their least and most word counts after the command
// (-1: any number).
struct ScriptCommand {
  const char* name;
  int least;
  int most;
};
const ScriptCommand kScriptCommands[] = {
    {"start", 0, 0},        {"expect", 1, -1},         {"expect-none", 1, -1},
    {"expect-reply", 1, 1}, {"expect-manifest", 2, 2}, {"expect-crash", 0, 0},
};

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
    if (crashLine_ > 0) {
      return fail("nothing can follow expect-crash (line " + std::to_string(crashLine_) +
                  "): the plug-in's crash ends the run");
    }
    const std::string command = words[0].text;
    words.erase(words.begin());
    for (const ScriptCommand& c : kScriptCommands) {
      // Once the plug-in was started, start is the event that calls _AppStart again.
      if (command != c.name || (command == "start" && started_)) continue;
      int n = static_cast<int>(words.size());
      if (n < c.least || (c.most >= 0 && n > c.most)) {
        std::string count = c.least == c.most ? std::to_string(c.least)
                            : c.most < 0
                                ? "at least " + std::to_string(c.least)
                                : std::to_string(c.least) + " or " + std::to_string(c.most);
        return fail(command + " takes " + count + " word(s) after it");
      }
      if (command == "expect-crash") return crash();
      lastEventLine_ = 0;
      if (command == "start") {
        started_ = true;
        return true;
      }
      started_ = true;
      return expectation(command, words);
    }
    const OptionInfo* option = findOption(command);
    if (option == nullptr) return fail("unknown command " + command);
    if (option->use == OptionUse::kCommandLine) {
      return fail(command + " is given on the command line, not in a script");
    }
    if (static_cast<int>(words.size()) != option->arguments) {
      return fail(command + " takes " + std::to_string(option->arguments) + " argument(s)");
    }
    if (option->use == OptionUse::kSetUp && started_) {
      return fail("set-up line " + command +
                  " after the plug-in was started (set-up lines come before the first event)");
    }
    if (option->use == OptionUse::kEvent) started_ = true;
    lastEventLine_ = option->use == OptionUse::kEvent && command != "wait" ? number_ : 0;
    std::vector<std::string> args;
    for (const ScriptWord& w : words) args.push_back(w.text);
    return applyOption(*option, args, o_, &why, number_, source_) || fail(why);
  }

 private:
  bool fail(const std::string& message) {
    *error_ = std::to_string(number_) + ": " + message;
    return false;
  }

  bool value(const ScriptWord& w, ValuePattern* p) {
    std::string why;
    return ValuePattern::fromWord(unescapeArgument(w.text), p, &why) || fail(why);
  }

  // expect-crash: the event of the line before must crash the plug-in.
  bool crash() {
    if (lastEventLine_ == 0) {
      return fail("expect-crash must follow the event line that crashes the plug-in");
    }
    crashLine_ = number_;
    o_->steps.push_back(Step{StepKind::kExpectCrash, {}, std::nullopt, number_, source_});
    return true;
  }

  bool expectation(const std::string& command, const std::vector<ScriptWord>& words) {
    Expectation e;
    size_t first = 1;
    if (command == "expect-reply") {
      e.kind = Expectation::Kind::kReply;
      first = 0;
    } else if (command == "expect-manifest") {
      e.kind = Expectation::Kind::kManifest;
      e.name = unescapeArgument(words[0].text);
    } else {
      e.kind = command == "expect" ? Expectation::Kind::kCall : Expectation::Kind::kNoCall;
      e.name = words[0].text;
      bool any = e.kind == Expectation::Kind::kNoCall && e.name == "*";
      std::optional<std::vector<ArgumentSlot>> slots = argumentsOf(e.name);
      if (!any && !slots) return fail(unknownHostFunction(e.name));
      size_t given = words.size() - 1;
      if (any && given > 0) return fail("expect-none * takes no arguments");
      if (slots && given > slots->size()) {
        return fail(e.name + " takes " + std::to_string(slots->size()) +
                    " argument(s) after the key");
      }
    }
    for (size_t i = first; i < words.size(); i++) {
      e.values.emplace_back();
      if (!value(words[i], &e.values.back())) return false;
    }
    o_->steps.push_back(Step{StepKind::kExpect, {}, std::move(e), number_, source_});
    return true;
  }

  Options* o_;
  std::string* error_;
  int number_ = 0;
  std::string source_;
  bool started_ = false;
  int lastEventLine_ = 0;  // the line of the last event, while no other line followed it
  int crashLine_ = 0;      // the expect-crash line, once read
};

}  // namespace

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

#include "devhost/expectation.h"

#include "devhost/call_arguments.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

// The unmatched calls a failed expect lists at most.
constexpr int kShownCalls = 10;

// UTF-8 to the wide characters std::wregex reads (UTF-32 on Linux, UTF-16 on Windows); a
// byte that does not start a character passes as itself.
std::wstring widen(const std::string& s) {
  std::wstring out;
  uint32_t cp = 0;
  for (size_t i = 0; i < s.size();) {
    nextCodePoint(s, &i, &cp);
    if (sizeof(wchar_t) == 2 && cp >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

}  // namespace

// A word that is no pattern keeps the default kind, kExact; so does a single /, which the length
// test keeps from being both delimiters. *out is written only on success.
bool ValuePattern::fromWord(const std::string& word, ValuePattern* out, std::string* error) {
  ValuePattern p;
  p.text = word;
  if (word == "*") {
    p.kind = Kind::kAny;
  } else if (word == "null") {
    p.kind = Kind::kNull;
  } else if (word.size() >= 2 && word.front() == '/' && word.back() == '/') {
    p.kind = Kind::kRegex;
    try {
      p.regex = std::make_shared<const std::wregex>(widen(word.substr(1, word.size() - 2)),
                                                    std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      *error = "not a regular expression: " + word + " (" + e.what() + ")";
      return false;
    }
  }
  *out = std::move(p);
  return true;
}

// A null value meets only * and null; an exact empty text does not match it.
bool ValuePattern::matches(const std::optional<std::string>& value) const {
  switch (kind) {
    case Kind::kAny:
      return true;
    case Kind::kNull:
      return !value;
    case Kind::kExact:
      return value && *value == text;
    case Kind::kRegex:
      return value && std::regex_search(widen(*value), *regex);
  }
  return false;
}

// Patterns go through quotedText for its escapes, then lose the two quotes it adds.
std::string ValuePattern::describe(bool asText) const {
  if (kind == Kind::kExact && asText) return quotedText(text);
  std::string q = quotedText(text);  // control characters escaped, as the script writes them
  return q.substr(1, q.size() - 2);
}

// Values are compared from the first argument on, and trailing arguments may be left out; more
// values than the function has arguments is a mismatch. Without values the name alone decides,
// even for a function the list does not know.
bool ExpectationChecker::argumentsMatch(const Expectation& e, const RecordedCall& call) const {
  if (e.name != "*" && call.name != e.name) return false;
  if (e.values.empty()) return true;
  std::optional<std::vector<ArgumentSlot>> slots = argumentsOf(call.name);
  if (!slots || slots->size() < e.values.size()) return false;
  for (size_t i = 0; i < e.values.size(); i++) {
    if (!e.values[i].matches(argumentText(call, (*slots)[i]))) return false;
  }
  return true;
}

// The reply and manifest kinds read values[0], so such an expectation must carry a value.
std::string ExpectationChecker::describeExpected(const Expectation& e) const {
  if (e.kind == Expectation::Kind::kReply) return "reply " + e.values[0].describe(true);
  if (e.kind == Expectation::Kind::kManifest) {
    return "manifest " + e.name + " " + e.values[0].describe(true);
  }
  std::string call = e.name == "*" ? std::string("any host function") : e.name;
  if (!e.values.empty()) {
    std::optional<std::vector<ArgumentSlot>> slots = argumentsOf(e.name);
    call += "(";
    for (size_t i = 0; i < e.values.size(); i++) {
      bool text = slots && i < slots->size() && (*slots)[i].kind == ArgumentKind::kText;
      call += (i ? ", " : "") + e.values[i].describe(text);
    }
    if (slots && slots->size() > e.values.size()) call += ", ...";
    call += ")";
  }
  if (e.kind == Expectation::Kind::kNoCall) return "no call of " + call + " since the last event";
  return e.values.empty() ? "a call of " + call : call;
}

bool ExpectationChecker::check(
    const Expectation& e, const std::vector<RecordedCall>& calls,
    const std::function<std::optional<std::string>(const std::string&)>& manifestValue,
    std::string* report) {
  // matched_ runs parallel to calls by index, so each check must be given the same list, grown
  // only at its end; new calls start unmatched.
  matched_.resize(calls.size(), false);
  std::string expected = "  expected: " + describeExpected(e) + "\n";
  switch (e.kind) {
    case Expectation::Kind::kCall: {
      std::string sent;
      int shown = 0, more = 0;
      for (size_t i = 0; i < calls.size(); i++) {
        if (matched_[i] || calls[i].name != e.name) continue;
        if (argumentsMatch(e, calls[i])) {
          // The earliest fitting call is used up, so two identical expect lines need two calls.
          matched_[i] = true;
          return true;
        }
        // With 12 candidates that do not fit, ten are listed and the report ends with "and 2
        // more".
        if (shown++ < kShownCalls) {
          sent += "  sent:     " + describeCall(calls[i]) + "\n";
        } else {
          more++;
        }
      }
      if (more > 0) sent += "  sent:     and " + std::to_string(more) + " more\n";
      // No unmatched call has this name, so the report lists everything since the event began,
      // calls matched earlier included.
      if (sent.empty()) {
        sent = "  sent:     no further call of " + e.name + "; since the last event:";
        bool any = false;
        for (size_t i = eventStart_; i < calls.size(); i++) {
          sent += (any ? ", " : " ") + describeCall(calls[i]);
          any = true;
        }
        sent += any ? "\n" : " no host call\n";
      }
      *report = expected + sent;
      return false;
    }
    case Expectation::Kind::kNoCall: {
      std::string sent;
      for (size_t i = eventStart_; i < calls.size(); i++) {
        // Calls an earlier expect has matched do not count, so expect-none after expect means no
        // further such call.
        if (!matched_[i] && argumentsMatch(e, calls[i])) {
          sent += "  sent:     " + describeCall(calls[i]) + "\n";
        }
      }
      *report = expected + sent;
      return sent.empty();
    }
    case Expectation::Kind::kReply:
      // hasReply_ tells an export that answered null, which the null pattern can match, from no
      // answer at all.
      if (hasReply_ && e.values[0].matches(reply_)) return true;
      *report = expected + "  sent:     " +
                (hasReply_ ? "reply " + quotedText(reply_) : std::string("no reply yet")) + "\n";
      return false;
    case Expectation::Kind::kManifest: {
      std::optional<std::string> value = manifestValue(e.name);
      // A missing key fails even against * or null, since the value is tested for presence first.
      if (value && e.values[0].matches(value)) return true;
      *report = expected + "  sent:     manifest " + e.name + " " +
                (value ? quotedText(value) : std::string("missing")) + "\n";
      return false;
    }
  }
  return false;
}

}  // namespace devhost

}  // namespace ks

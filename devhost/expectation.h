// Expectations of a scenario script: what the plug-in must have sent through the host
// functions, what an export answered, what the manifest holds. An ExpectationChecker keeps
// which recorded calls earlier expectations matched. Use from one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "devhost/record_line.h"

namespace ks {

namespace devhost {

// One expected value: an exact text, any value (*), a regular expression (/re/, searched
// anywhere in the value), or a null text pointer (null).
struct ValuePattern {
  enum class Kind { kExact, kAny, kRegex, kNull };
  Kind kind = Kind::kExact;
  std::string text;  // the exact text (UTF-8), or the pattern as written
  std::shared_ptr<const std::wregex> regex;

  // Reads a script word (escapes already replaced, quoted or not): *, null and /re/ are
  // patterns, anything else an exact text. False with *error for a pattern that is not a
  // regular expression.
  static bool fromWord(const std::string& word, ValuePattern* out, std::string* error);
  bool matches(const std::optional<std::string>& value) const;
  // As the script would write it, control characters escaped; exact texts quoted when
  // asText.
  std::string describe(bool asText) const;
};

struct Expectation {
  enum class Kind {
    kCall,      // expect NAME ARG...: a call of NAME not matched before, arguments in order
    kNoCall,    // expect-none NAME [ARG...]: no such call since the last event line
    kReply,     // expect-reply VALUE: the last event's answer
    kManifest,  // expect-manifest KEY VALUE: a value of the last manifest
  };
  Kind kind = Kind::kCall;
  std::string name;  // host function (UTF-8; "*" any, for kNoCall) or manifest key
  std::vector<ValuePattern> values;
};

class ExpectationChecker {
 public:
  // An event line starts: calls from the callCount-th on are its calls.
  void beginEvent(size_t callCount) { eventStart_ = callCount; }
  // The answer of the event's export (a text, a number as text, or null).
  void setReply(std::optional<std::string> reply) {
    hasReply_ = true;
    reply_ = std::move(reply);
  }

  // Checks e against the calls recorded so far (a met kCall marks its call as matched);
  // manifestValue gives the value of a manifest key. False with *report, lines saying what
  // was expected and what was sent, when it is not met.
  bool check(const Expectation& e, const std::vector<RecordedCall>& calls,
             const std::function<std::optional<std::string>(const std::string&)>& manifestValue,
             std::string* report);

 private:
  bool argumentsMatch(const Expectation& e, const RecordedCall& call) const;
  std::string describeExpected(const Expectation& e) const;

  size_t eventStart_ = 0;
  std::vector<bool> matched_;
  bool hasReply_ = false;
  std::optional<std::string> reply_;
};

}  // namespace devhost

}  // namespace ks

#include "devhost/host_names.h"

#include <algorithm>
#include <vector>

#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

const char* nameOf(const HostFunctionInfo& f) {
  return reinterpret_cast<const char*>(f.nameUtf8);
}

// The code points of a UTF-8 text (a byte that starts no character counts as one).
std::vector<uint32_t> codePoints(const std::string& s) {
  std::vector<uint32_t> out;
  uint32_t cp = 0;
  for (size_t i = 0; i < s.size(); out.push_back(cp)) nextCodePoint(s, &i, &cp);
  return out;
}

// Keeps one row of the distance table: before pass i, row[j] is the cost of turning the first i -
// 1 points of a into the first j of b.
size_t editDistance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); j++) row[j] = j;
  for (size_t i = 1; i <= a.size(); i++) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); j++) {
      // The old value is saved before it is overwritten, because the next column needs it as its
      // diagonal.
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

const HostFunctionInfo* findHostFunction(const std::string& nameUtf8) {
  for (int i = 0; i < kHostFunctionCount; i++) {
    if (nameUtf8 == nameOf(kHostFunctions[i])) return &kHostFunctions[i];
  }
  return nullptr;
}

// Excludes functions marked own and those whose result is y or parser.
bool canBeStub(const HostFunctionInfo& f) {
  std::string result = f.result;
  return !f.own && result != "y" && result != "parser";
}

// For a name of six characters two edits are accepted (2 * 3 <= 6) and three are not. Names
// shorter than three count as three, so one edit still passes.
std::string nearestHostFunction(const std::string& nameUtf8) {
  const std::vector<uint32_t> wanted = codePoints(nameUtf8);
  std::string best;
  size_t bestDistance = 0;
  for (int i = 0; i < kHostFunctionCount; i++) {
    size_t d = editDistance(wanted, codePoints(nameOf(kHostFunctions[i])));
    // The strict comparison lets the earlier row of the list win a tie.
    if (best.empty() || d < bestDistance) {
      best = nameOf(kHostFunctions[i]);
      bestDistance = d;
    }
  }
  // Close enough to be meant: at most a third of the characters differ.
  return bestDistance * 3 <= std::max<size_t>(wanted.size(), 3) ? best : std::string();
}

std::string unknownHostFunction(const std::string& nameUtf8) {
  std::string message = "no host function is named " + nameUtf8;
  std::string nearest = nearestHostFunction(nameUtf8);
  if (!nearest.empty()) message += "; did you mean " + nearest + "?";
  return message;
}

}  // namespace devhost

}  // namespace ks

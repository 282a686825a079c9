#include "devhost/call_arguments.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "api/host_functions.h"

namespace ks {

namespace devhost {

namespace {

// How a recorded argument of each kind is read; by-address variables and routines are shown
// as addresses.
ArgumentKind kindOfCode(HostArgCode code) {
  // Only codes whose value is worth showing are listed; a code absent from this table falls
  // through to kAddress below.
  constexpr struct {
    HostArgCode code;
    ArgumentKind kind;
  } kValueKinds[] = {
      {HostArgCode::kL, ArgumentKind::kInt64}, {HostArgCode::ki, ArgumentKind::kInt32},
      {HostArgCode::kb, ArgumentKind::kBool},  {HostArgCode::kd, ArgumentKind::kDouble},
      {HostArgCode::kt, ArgumentKind::kText},  {HostArgCode::ky, ArgumentKind::kBytes}};
  for (const auto& v : kValueKinds)
    if (v.code == code) return v.kind;
  return ArgumentKind::kAddress;
}

// Has to agree with stackWords() for the codes behind each kind: argumentsOfKinds advances by
// stackWords(), while wordCount and the bounds check in argumentText use this width.
int wordsOfKind(ArgumentKind k) {
  return k == ArgumentKind::kInt64 || k == ArgumentKind::kDouble || k == ArgumentKind::kBytes ? 2
                                                                                              : 1;
}

}  // namespace

// Word 0 is the key, so counting starts at 1. Kinds ki, kL, kt get words 1, 2 and 4, because the
// 64-bit value fills words 2 and 3.
std::vector<ArgumentSlot> argumentsOfKinds(std::span<const HostArgKind> kinds) {
  std::vector<ArgumentSlot> slots;
  int word = 1;
  for (const HostArgKind& k : kinds) {
    slots.push_back({kindOfCode(k.code), word});
    word += stackWords(k.code);
  }
  return slots;
}

// The last slot's start plus its width is the total, 4 + 1 = 5 for a one-word argument at word 4.
// With no arguments only the key is left, and back() must not be called on an empty vector.
int wordCount(const std::vector<ArgumentSlot>& arguments) {
  if (arguments.empty()) return 1;
  return arguments.back().word + wordsOfKind(arguments.back().kind);
}

std::optional<std::vector<ArgumentSlot>> argumentsOf(const std::string& nameUtf8) {
  for (int i = 0; i < kHostFunctionCount; i++) {
    if (nameUtf8 == reinterpret_cast<const char*>(kHostFunctions[i].nameUtf8)) {
      return argumentsOfKinds(kHostFunctions[i].kinds);
    }
  }
  return std::nullopt;
}

std::optional<std::string> argumentText(const RecordedCall& call, const ArgumentSlot& slot) {
  const size_t w = static_cast<size_t>(slot.word);
  if (w + wordsOfKind(slot.kind) > call.words.size()) return std::nullopt;
  char buffer[40];
  switch (slot.kind) {
    case ArgumentKind::kInt64:
      snprintf(buffer, sizeof buffer, "%" PRId64, call.int64At(w));
      return buffer;
    case ArgumentKind::kInt32:
      snprintf(buffer, sizeof buffer, "%" PRId32, static_cast<int32_t>(call.words[w]));
      return buffer;
    case ArgumentKind::kBool:
      if (call.words[w] <= 1) return call.words[w] ? "true" : "false";
      snprintf(buffer, sizeof buffer, "%" PRIu32, call.words[w]);
      return buffer;
    case ArgumentKind::kDouble: {
      const double d = call.doubleAt(w);
      // The shortest form that reads back as the same double.
      for (int digits = 15; digits <= 17; digits++) {
        snprintf(buffer, sizeof buffer, "%.*g", digits, d);
        if (strtod(buffer, nullptr) == d) break;
      }
      return buffer;
    }
    case ArgumentKind::kText:
      if (call.words[w] == 0) return std::nullopt;
      return call.textAt(slot.word);
    case ArgumentKind::kBytes:
      snprintf(buffer, sizeof buffer, "%" PRIu32 " bytes", call.words[w + 1]);
      return buffer;
    case ArgumentKind::kAddress:
      snprintf(buffer, sizeof buffer, "0x%08" PRIx32, call.words[w]);
      return buffer;
  }
  return std::nullopt;
}

std::string quotedText(const std::optional<std::string>& text) {
  if (!text) return "null";
  std::string out = "\"";
  for (char c : *text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: without it the bytes of a multi-byte UTF-8
        // character would be negative, count as below 0x20 and be escaped.
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          snprintf(u, sizeof u, "\\u%04x", c);
          out += u;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string describeCall(const RecordedCall& call) {
  std::string line = call.name + "(";
  std::optional<std::vector<ArgumentSlot>> slots = argumentsOf(call.name);
  if (slots) {
    for (size_t i = 0; i < slots->size(); i++) {
      if (i > 0) line += ", ";
      const ArgumentSlot& s = (*slots)[i];
      std::optional<std::string> text = argumentText(call, s);
      // A missing text is written null by quotedText; any other kind whose words the call lacks
      // shows as ?.
      line += s.kind == ArgumentKind::kText ? quotedText(text) : text.value_or("?");
    }
  } else {
    // A function the list does not know: its raw words after the key.
    for (size_t i = 1; i < call.words.size(); i++) {
      char hex[16];
      snprintf(hex, sizeof hex, "%s0x%08" PRIx32, i > 1 ? ", " : "", call.words[i]);
      line += hex;
    }
  }
  return line + ")";
}

}  // namespace devhost

}  // namespace ks

// The arguments a host function receives, as the development host reads them back from the
// stack words it recorded: their kinds come from the host-function list, so a recorded call
// can be shown and compared argument by argument. Thread-safe (no state).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/host_kinds.h"
#include "devhost/record_line.h"

namespace ks {

namespace devhost {

enum class ArgumentKind { kInt64, kInt32, kBool, kDouble, kText, kBytes, kAddress };

// One argument after the plug-in key: its kind and the index of its first stack word (the
// key is word 0). kInt64, kDouble and kBytes (pointer, count) take two words.
struct ArgumentSlot {
  ArgumentKind kind;
  int word;
};

// The arguments for the kinds of a line of the host-function list; optional arguments
// count, since the host function always receives them.
std::vector<ArgumentSlot> argumentsOfKinds(std::span<const HostArgKind> kinds);
// The stack words of such a function: the key and every argument.
int wordCount(const std::vector<ArgumentSlot>& arguments);

// The arguments of the host function named nameUtf8; nullopt when the list has no such
// function.
std::optional<std::vector<ArgumentSlot>> argumentsOf(const std::string& nameUtf8);

// An argument of a recorded call as text (UTF-8): numbers in decimal, a flag as true or
// false, a text as it is, a byte span as its count ("3 bytes"), an address as 0x and 8 hex
// digits. nullopt for a null text pointer and for words the call lacks.
std::optional<std::string> argumentText(const RecordedCall& call, const ArgumentSlot& slot);

// A text written as a quoted script word: " \ CR LF TAB as \" \\ \r \n \t, other control
// characters as \u00XX; null is written null.
std::string quotedText(const std::optional<std::string>& text);

// A call as one readable line: NAME(argument, ...), texts quoted.
std::string describeCall(const RecordedCall& call);

}  // namespace devhost

}  // namespace ks

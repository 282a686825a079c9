#include "author/commands.h"

namespace ks {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000 in UTF-8

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The length of the blank at the start (atStart) or at the end of s, 0 when there is none.
size_t blankAt(std::string_view s, bool atStart) {
  if (!s.empty() && isBlank(atStart ? s.front() : s.back())) return 1;
  const bool wide = atStart ? s.starts_with(kIdeographicSpace) : s.ends_with(kIdeographicSpace);
  return wide ? kIdeographicSpace.size() : 0;
}

std::string_view trimmed(std::string_view s) {
  while (const size_t n = blankAt(s, true)) s.remove_prefix(n);
  while (const size_t n = blankAt(s, false)) s.remove_suffix(n);
  return s;
}

bool matches(const Command& command, std::string_view text) {
  const std::string_view own = command.text.view();
  return command.match == Match::kExact ? text == own : text.starts_with(own);
}

}  // namespace

const Command* findCommand(std::span<const Command> commands, std::string_view text,
                           std::string_view* argument) {
  const Command* best = nullptr;
  for (const Command& command : commands) {
    // Strictly longer: of two equally long texts the first listed stays.
    if (matches(command, text) && (best == nullptr || command.text.size() > best->text.size())) {
      best = &command;
    }
  }
  if (best != nullptr && argument != nullptr) {
    *argument =
        best->match == Match::kExact ? std::string_view() : trimmed(text.substr(best->text.size()));
  }
  return best;
}

int32_t dispatchCommands(std::span<const Command> commands, const GroupMessageRecord* hostRecord) {
  const GroupMessage message(hostRecord);
  std::string_view argument;
  const Command* command = findCommand(commands, message.text(), &argument);
  if (command != nullptr && command->run != nullptr) command->run(message, argument);
  return 0;
}

}  // namespace ks

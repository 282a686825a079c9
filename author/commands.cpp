#include "author/commands.h"

namespace ks {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000 in UTF-8

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
  for (;;) {
    if (!s.empty() && isBlank(s.front())) {
      s.remove_prefix(1);
    } else if (s.starts_with(kIdeographicSpace)) {
      s.remove_prefix(kIdeographicSpace.size());
    } else {
      break;
    }
  }
  for (;;) {
    if (!s.empty() && isBlank(s.back())) {
      s.remove_suffix(1);
    } else if (s.ends_with(kIdeographicSpace)) {
      s.remove_suffix(kIdeographicSpace.size());
    } else {
      break;
    }
  }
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
    *argument = best->match == Match::kExact ? std::string_view()
                                             : trimmed(text.substr(best->text.size()));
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

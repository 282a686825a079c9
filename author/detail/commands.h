// What author/commands.h's compile-time permission list is made of: which needs are written
// and which a command names first. Not for authors to call; it may change.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "author/commands.h"

namespace ks {

namespace commands_detail {

// Whether a need is written: a slot left out has neither a function nor a reason
// (ks::permission::kAll is 0 too, with its reason).
constexpr bool written(const CommandNeed& need) {
  return need.function != 0 || need.reason.given();
}

// Whether function is needed by a command before command c, or before need k of command c.
constexpr bool neededEarlier(std::span<const Command> commands, size_t c, size_t k) {
  const int32_t function = commands[c].needs[k].function;
  for (size_t i = 0; i <= c; ++i) {
    for (size_t j = 0; j < (i == c ? k : kMaxCommandNeeds); ++j) {
      if (written(commands[i].needs[j]) && commands[i].needs[j].function == function) return true;
    }
  }
  return false;
}

template <class Visit>
constexpr void eachFirstNeed(std::span<const Command> commands, Visit visit) {
  for (size_t c = 0; c < commands.size(); ++c) {
    for (size_t k = 0; k < kMaxCommandNeeds; ++k) {
      const CommandNeed& need = commands[c].needs[k];
      if (written(need) && !neededEarlier(commands, c, k)) visit(need);
    }
  }
}

constexpr size_t distinctNeeds(std::span<const Command> commands) {
  size_t n = 0;
  eachFirstNeed(commands, [&n](const CommandNeed&) { ++n; });
  return n;
}

}  // namespace commands_detail

template <const auto& kCommands>
constexpr auto permissionsOf() {
  constexpr size_t n = commands_detail::distinctNeeds(kCommands);
  std::array<PermissionRequest, n> out{};
  size_t i = 0;
  commands_detail::eachFirstNeed(kCommands, [&](const CommandNeed& need) { out[i++] = need; });
  return out;
}

}  // namespace ks

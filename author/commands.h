// Commands by table: a plug-in lists its group commands — a text, exact or a prefix, the
// function that answers it and the host functions it needs — and the library dispatches
// each group message to the one that matches. The manifest's permission list is made from
// the needs, at compile time.
//
//   void ping(const ks::GroupMessage& m, std::string_view) { m.reply("pong"); }
//   constexpr ks::Command kCommands[] = {
//       {.text = "ping", .run = &ping,
//        .needs = {{ks::permission::发送群消息, KS_GBK("在群里回复 ping")}}},
//       {.text = u8"查", .match = ks::Match::kPrefix, .run = &lookUp, .needs = {...}}};
//   constexpr auto kPermissions = ks::permissionsOf<kCommands>();
//   .identity = {..., .permissions = kPermissions},
//   .handlers = {.group = ks::commandHandler<kCommands>}
//
// Matching: an exact command matches a message whose whole text is its text; a prefix
// command one whose text starts with it, and the rest, without blanks at either end (space,
// TAB, CR, LF and the ideographic space U+3000), is its argument. When several match, the
// longest text wins, and of two equally long ones the one listed first: with prefixes 查 and
// 查昵称, "查昵称 10001" goes to 查昵称 with the argument "10001". A message matches at most one
// command. The table holds no state: dispatch is safe on several threads at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "author/events.h"
#include "author/utf8.h"
#include "host/permissions.h"
#include "host/records.h"

namespace ks {

enum class Match : uint8_t {
  kExact,   // the whole message text
  kPrefix,  // the start of the message text; the rest is the argument
};

// A host function a command calls: the manifest's permission request for it
// (host/permissions.h), its index (ks::permission::发送群消息) and the reason the host shows, a
// manifest text checked where it is written (an ASCII literal or KS_GBK there).
using CommandNeed = PermissionRequest;
// The needs one command can list.
inline constexpr size_t kMaxCommandNeeds = 8;

// The answer to a command: the message and the argument (empty for an exact command), both
// UTF-8.
using CommandRun = void (*)(const GroupMessage& message, std::string_view argument);

struct Command {
  Utf8View text;
  Match match = Match::kExact;
  CommandRun run = nullptr;
  CommandNeed needs[kMaxCommandNeeds] = {};
};

// The command of the table that the text matches (the rule above), or null; *argument gets
// its argument.
const Command* findCommand(std::span<const Command> commands, std::string_view text,
                           std::string_view* argument);

// Makes the view of the host's record and runs the matching command, if any. Always 0.
int32_t dispatchCommands(std::span<const Command> commands, const GroupMessageRecord* hostRecord);

// The group handler of ks::PluginHandlers for a table with static storage.
template <const auto& kCommands>
int32_t commandHandler(const GroupMessageRecord* hostRecord) {
  return dispatchCommands(kCommands, hostRecord);
}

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

// The permission requests of the table's needs, each host function once, in the order the
// table first names it, with the reason given there. A constant for ks::PluginIdentity.
template <const auto& kCommands>
constexpr auto permissionsOf() {
  constexpr size_t n = commands_detail::distinctNeeds(kCommands);
  std::array<PermissionRequest, n> out{};
  size_t i = 0;
  commands_detail::eachFirstNeed(kCommands, [&](const CommandNeed& need) { out[i++] = need; });
  return out;
}

}  // namespace ks

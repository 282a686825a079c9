// Commands by table: a plug-in lists its group commands — a text, exact or a prefix, the
// function that answers it and the host functions it needs — and the library dispatches
// each group message to the one that matches. The manifest's permission list is made from
// the needs, at compile time.
//
//   void ping(const ks::GroupMessage& m, std::string_view) { m.reply("pong"); }
//   constexpr ks::Command kCommands[] = {
//       {.text = "ping", .run = &ping,
//        .needs = {{ks::permission::发送群消息, u8"在群里回复 ping"}}},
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
// (host/permissions.h), its index (ks::permission::发送群消息, or ks::permission::kAll for all)
// and the reason the host shows, in UTF-8, checked where it is written as the identity's
// texts are (base/identity_text.h).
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

// The permission requests of the table's needs, each host function once, in the order the
// table first names it, with the reason given there; a need of ks::permission::kAll asks for
// all. A constant for ks::PluginIdentity.
template <const auto& kCommands>
constexpr auto permissionsOf();

}  // namespace ks

#include "author/detail/commands.h"  // IWYU pragma: export

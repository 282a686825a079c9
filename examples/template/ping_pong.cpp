// PingPong: a group member who writes "ping" gets "pong" in the same group; one who writes
// "昵称" gets the nickname the host has for them, and "昵称 10001" the one it has for 10001.
// Every text is UTF-8, the identity's and the reasons too (u8 literals: see docs/sdk.md).
#include <string>
#include <string_view>

#include "author/author.h"
#include "plugin/plugin.h"

namespace {

void ping(const ks::GroupMessage& message, std::string_view) {
  message.reply(u8"pong");
}

void nickname(const ks::GroupMessage& message, std::string_view argument) {
  // The whole text is the command alone: the sender's own nickname.
  const bool own = message.text() == u8"昵称";
  const std::string account = own ? std::to_string(message.sender()) : std::string(argument);
  const ks::Utf8Text name = ks::callHost(&ks::HostApi::取昵称_从缓存, account);
  if (own) {
    message.reply(u8"你的昵称：" + name);
  } else {
    message.reply(account, u8" 的昵称：", name);
  }
}

// The commands, and the host functions each calls with the reason the host shows for it.
constexpr ks::Command kCommands[] = {
    {.text = u8"ping", .run = &ping, .needs = {{ks::permission::发送群消息, u8"在群里回复 ping"}}},
    {.text = u8"昵称",
     .match = ks::Match::kPrefix,
     .run = &nickname,
     .needs = {{ks::permission::发送群消息, u8"在群里回复 ping"},
               {ks::permission::取昵称_从缓存, u8"查发送者的昵称"}}},
};
constexpr auto kPermissions = ks::permissionsOf<kCommands>();

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = u8"PingPong",
                 .author = u8"PingPong 的作者",
                 .description = u8"在群里发送 ping，回复 pong；发送 昵称，回复你的昵称。",
                 .version = u8"1.0",
                 .permissions = kPermissions},
    .handlers = {.group = ks::commandHandler<kCommands>},
};

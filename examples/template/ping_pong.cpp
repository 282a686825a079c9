// PingPong: a group member who writes "ping" gets "pong" in the same group, and one who
// writes "昵称" gets the nickname the host has for them.
#include <string>
#include <string_view>

#include "author/author.h"
#include "plugin/plugin.h"

namespace {

void ping(const ks::GroupMessage& message, std::string_view) {
  message.reply("pong");
}

void nickname(const ks::GroupMessage& message, std::string_view) {
  std::string name = ks::callHost(&ks::HostApi::取昵称_从缓存, std::to_string(message.sender()));
  message.reply(u8"你的昵称：", name);
}

// The commands, and the host functions each calls with the reason the host shows for it.
constexpr ks::Command kCommands[] = {
    {.text = "ping",
     .run = &ping,
     .needs = {{ks::permission::发送群消息, KS_GBK("在群里回复 ping")}}},
    {.text = u8"昵称",
     .run = &nickname,
     .needs = {{ks::permission::发送群消息, KS_GBK("在群里回复 ping")},
               {ks::permission::取昵称_从缓存, KS_GBK("查发送者的昵称")}}},
};
constexpr auto kPermissions = ks::permissionsOf<kCommands>();

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "PingPong",
                 .author = KS_GBK("PingPong 的作者"),
                 .description = KS_GBK("在群里发送 ping，回复 pong；发送 昵称，回复你的昵称。"),
                 .version = "1.0",
                 .permissions = kPermissions},
    .handlers = {.group = ks::commandHandler<kCommands>},
};

// The example plug-in: its identity and its commands, the account list command next to
// Kestrune's status command. The exports, load and unload, the handshake, the kept texts
// and the other handlers are Kestrune's.
#include "plugin/plugin.h"

#include <string_view>

#include "account_list.h"
#include "author/author.h"
#include "status/status_command.h"

namespace {

// Kestrune's status command takes a record: it gets the message's own copy.
void answerStatus(const ks::GroupMessage& message, std::string_view) {
  ks::handleGroupMessage(&message.record());
}

// The two commands and the host functions each calls.
constexpr ks::Command kCommands[] = {
    {.text = u8"Kestrune",
     .run = &answerStatus,
     .needs = {{ks::permission::取框架QQ, u8"读取账号的运行时间"},
               {ks::permission::发送群消息, u8"在群里回复命令"}}},
    {.text = u8"账号列表",
     .run = &ks::answerAccountList,
     .needs = {{ks::permission::取框架QQ, u8"列出已登录的账号"},
               {ks::permission::发送群消息, u8"在群里回复命令"}}},
};
constexpr auto kPermissions = ks::permissionsOf<kCommands>();

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = u8"KestruneAccounts",
                 .author = u8"The Kestrune developers",
                 .description = u8"Kestrune 的例子：状态命令和账号列表命令。",
                 .version = u8"1.0",
                 .permissions = kPermissions},
    .handlers = {.group = ks::commandHandler<kCommands>},
};

// The example plug-in: its identity and its group handler, which offers the account list
// command next to the status command. The exports, load and unload, the handshake, the
// kept texts and the other handlers are Kestrune's.
#include "plugin/plugin.h"

#include <cstdint>

#include "examples/account-list/account_list.h"
#include "status/status_command.h"

namespace {

// The host functions the two commands call.
constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::取框架QQ, KS_GBK("列出已登录的账号")},
    {ks::permission::发送群消息, KS_GBK("在群里回复命令")},
};

// Each group message goes to both commands; each makes its own copy of the record and
// answers only its own text.
int32_t handleGroup(const ks::GroupMessageRecord* record) {
  ks::handleGroupMessage(record);  // the status command, "Kestrune"
  ks::handleAccountList(record);   // this plug-in's command, "账号列表"
  return 0;
}

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "KestruneAccounts",
                 .author = "The Kestrune developers",
                 .description =
                     "Kestrune example: the status command and the account list command.",
                 .version = "1.0",
                 .permissions = kPermissions},
    .handlers = {.group = &handleGroup},
};

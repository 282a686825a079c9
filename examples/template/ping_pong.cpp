// PingPong: a group member who writes "ping" gets "pong" in the same group.
#include <cstdint>
#include <cstring>

#include "api/host_api.h"
#include "plugin/plugin.h"

namespace {

// The only host function the plug-in calls, and why.
constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::发送群消息, KS_GBK("在群里回复 ping")},
};

int32_t handlePing(const ks::GroupMessageRecord* record) {
  if (record->messageText != nullptr && std::strcmp(record->messageText, "ping") == 0) {
    ks::hostApi().发送群消息(record->selfAccount, record->groupNumber, "pong", false);
  }
  return 0;
}

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "PingPong",
                 .author = KS_GBK("PingPong 的作者"),
                 .description = KS_GBK("在群里发送 ping，回复 pong。"),
                 .version = "1.0",
                 .permissions = kPermissions},
    .handlers = {.group = &handlePing},
};

// A plug-in that asks for three host functions, not in the list's index order, and has no
// handler of its own.
#include "plugin/plugin.h"

namespace {

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::发送群消息, KS_GBK("回复命令")},
    {ks::permission::输出日志, KS_GBK("记录")},
    {ks::permission::取框架QQ, KS_GBK("  列出账号  ")},
};

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "ThreeAsks",
                 .author = "a",
                 .description = "d",
                 .version = "2.5",
                 .permissions = kPermissions},
    .handlers = {},
};

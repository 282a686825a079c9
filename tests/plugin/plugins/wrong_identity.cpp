// Does not compile: the identity text that KS_WRONG_FIELD names holds a character code page
// 936 cannot hold (U+1F600, as the UTF-8 bytes of a plain literal or as a u8 literal) or, for
// KS_WRONG_FIELD_named, GBK bytes through a name (a KS_GBK text is GBK only where it is
// written); for KS_WRONG_FIELD_need, a command's need in the author's table. Every other text
// is as an author writes it: UTF-8, plain or u8, or KS_GBK in place.
#include "author/commands.h"
#include "plugin/plugin.h"

#define KS_NO_GBK_PLAIN "\xF0\x9F\x98\x80"
#define KS_NO_GBK_U8 u8"\U0001F600"

namespace {

[[maybe_unused]] constexpr auto& kNamedReason = KS_GBK("有名字的理由");

constexpr ks::Command kCommands[] = {
#if defined(KS_WRONG_FIELD_need)
    {.text = "ping", .needs = {{ks::permission::发送群消息, KS_NO_GBK_U8}}},
#else
    {.text = "ping", .needs = {{ks::permission::发送群消息, u8"回复 ping"}}},
#endif
};
[[maybe_unused]] constexpr auto kCommandPermissions = ks::permissionsOf<kCommands>();

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::发送群消息, KS_GBK("回复")},
#if defined(KS_WRONG_FIELD_reason)
    {ks::permission::输出日志, KS_NO_GBK_PLAIN},
#elif defined(KS_WRONG_FIELD_named)
    {ks::permission::输出日志, kNamedReason},
#else
    {ks::permission::输出日志, "log"},
#endif
};

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity =
        {
#if defined(KS_WRONG_FIELD_name)
            .name = KS_NO_GBK_PLAIN,
#else
            .name = "Wrong",
#endif
#if defined(KS_WRONG_FIELD_author)
            .author = KS_NO_GBK_U8,
#else
            .author = u8"作者",
#endif
#if defined(KS_WRONG_FIELD_description)
            .description = u8"说明 " KS_NO_GBK_U8,
#else
            .description = KS_GBK("说明"),
#endif
#if defined(KS_WRONG_FIELD_version)
            .version = "1.0 " KS_NO_GBK_PLAIN,
#else
            .version = "1.0",
#endif
            .permissions = kPermissions},
    .handlers = {},
};

// Does not compile: the identity text that KS_WRONG_FIELD names holds bytes outside ASCII not
// written with KS_GBK where the text is given: the UTF-8 bytes of "作者" (spelled as escapes,
// the bytes a UTF-8 literal of the source gives), or, for KS_WRONG_FIELD_named, a KS_GBK text
// through a name; for KS_WRONG_FIELD_need, a command's need in the author's table. Every other
// text is as it should be: an ASCII literal or KS_GBK.
#include "author/commands.h"
#include "plugin/plugin.h"

#define KS_UTF8_AUTHOR "\xE4\xBD\x9C\xE8\x80\x85"

namespace {

[[maybe_unused]] constexpr auto& kNamedReason = KS_GBK("有名字的理由");

constexpr ks::Command kCommands[] = {
#if defined(KS_WRONG_FIELD_need)
    {.text = "ping", .needs = {{ks::permission::发送群消息, KS_UTF8_AUTHOR}}},
#else
    {.text = "ping", .needs = {{ks::permission::发送群消息, KS_GBK("回复 ping")}}},
#endif
};
[[maybe_unused]] constexpr auto kCommandPermissions = ks::permissionsOf<kCommands>();

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::发送群消息, KS_GBK("回复")},
#if defined(KS_WRONG_FIELD_reason)
    {ks::permission::输出日志, KS_UTF8_AUTHOR},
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
            .name = KS_UTF8_AUTHOR,
#else
            .name = "Wrong",
#endif
#if defined(KS_WRONG_FIELD_author)
            .author = KS_UTF8_AUTHOR,
#else
            .author = KS_GBK("作者"),
#endif
#if defined(KS_WRONG_FIELD_description)
            .description = KS_UTF8_AUTHOR,
#else
            .description = KS_GBK("说明"),
#endif
#if defined(KS_WRONG_FIELD_version)
            .version = "1.0 " KS_UTF8_AUTHOR,
#else
            .version = "1.0",
#endif
            .permissions = kPermissions},
    .handlers = {},
};

// A plug-in whose manifest is not JSON: its author text holds the UTF-8 bytes of "作者",
// which the identity's own check would stop; they are passed as an xvalue to slip past it,
// as bytes from outside Kestrune's headers would arrive.
#include "plugin/plugin.h"

namespace {

constexpr char kUtf8Author[] = "\xE4\xBD\x9C\xE8\x80\x85";

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Broken",
                 .author = ks::gbk_literal::asRvalue(kUtf8Author),
                 .description = "a manifest that is not JSON",
                 .version = "1",
                 .permissions = {}},
    .handlers = {},
};

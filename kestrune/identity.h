// Kestrune's own identity: "Kestrune", the author and description build settings, "1.0",
// and every permission. Constant data, GBK texts (KS_GBK) in the binary.
#pragma once

#include "plugin/identity.h"

namespace ks {

// Asks for 输出日志 alone, then 设置位置共享 and 上报当前位置, then all of them.
const PluginIdentity& kestruneIdentity();

}  // namespace ks

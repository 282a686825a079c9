#include "kestrune/identity.h"

#include "base/gbk_literal.h"
#include "host/permissions_by_name.h"

namespace ks {

namespace {

// Kestrune asks for every permission: one alone, two together, then all of them, each with
// its reason; the three asked for twice keep the reason of the later request.
constexpr PermissionRequest kKestrunePermissions[] = {
    {permission::输出日志, KS_GBK("这是申请单个权限的例子")},
    {permission::设置位置共享, KS_GBK("这是申请多个权限的例子")},
    {permission::上报当前位置, KS_GBK("这是申请多个权限的例子")},
    {permission::kAll, KS_GBK("这是申请所有权限的例子")},
};

}  // namespace

const PluginIdentity& kestruneIdentity() {
  // The author and the description are build settings. They arrive as string literals, so a
  // \r\n written in the description setting is a real CR LF here.
  static const PluginIdentity identity = {"Kestrune", KS_GBK(KS_AUTHOR_TEXT),
                                          KS_GBK(KS_DESCRIPTION_TEXT), "1.0", kKestrunePermissions};
  return identity;
}

}  // namespace ks

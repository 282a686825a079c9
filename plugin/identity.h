// What a plug-in's manifest says about it: ks::PluginIdentity, the identity of
// ks::PluginDefinition (plugin/plugin.h). Its texts are UTF-8 as an author writes them (or
// KS_GBK texts of the lower API), checked where they are written (base/identity_text.h) and
// converted to the host's GBK once, when the manifest is made. Constant data.
#pragma once

#include <span>

#include "base/identity_text.h"
#include "host/permissions.h"

namespace ks {

// The name (the manifest strips the characters a name may not hold), author, description
// (a CR LF allowed) and version texts, and the permission requests (host/permissions.h),
// listed in this order. A text left out is null.
struct PluginIdentity {
  IdentityText<IdentityField::name> name;
  IdentityText<IdentityField::author> author;
  IdentityText<IdentityField::description> description;
  IdentityText<IdentityField::version> version;
  std::span<const PermissionRequest> permissions;
};

}  // namespace ks

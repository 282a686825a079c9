// The permission name table: the host functions a manifest can ask to call, indexed from 1,
// and the request a plug-in's identity makes of one. Constant data, GBK texts in the binary;
// safe on any thread.
#pragma once

#include <cstdint>

#include "base/identity_text.h"

namespace ks {

// The number of permission indexes: one per name of permission_names.inc.
extern const int32_t kPermissionCount;

// The host function name of permission index (1 … kPermissionCount); null outside that range.
// The text is static: never free it.
const char* permissionName(int32_t index);

// One permission request of the manifest: the host function asked for, by its index in the
// permission list (ks::permission::发送群消息, host/permissions_by_name.h; ks::permission::kAll
// asks for every one, in index order), and the reason shown for it (GBK; a blank reason
// drops the request, as the manifest does).
struct PermissionRequest {
  int32_t function;
  IdentityText<IdentityField::reason> reason;
};

}  // namespace ks

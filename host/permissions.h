// The permission name table: the host functions a manifest can ask to call, indexed from 1.
// Constant data, GBK texts in the binary; safe on any thread.
#pragma once

#include <cstdint>

namespace ks {

// The number of permission indexes: one per name of permission_names.inc.
extern const int32_t kPermissionCount;

// The host function name of permission index (1 … kPermissionCount); null outside that range.
// The text is static: never free it.
const char* permissionName(int32_t index);

}  // namespace ks

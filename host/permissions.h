// The permission name table: the host functions a manifest can ask to call, indexed from 1.
// Constant data, GBK texts in the binary; safe on any thread.
#pragma once

#include <cstdint>

namespace ks {

constexpr int32_t kPermissionCount = 372;

// The host function name of permission index (1 … kPermissionCount); null outside that range.
// The text is static: never free it.
const char* permissionName(int32_t index);

}  // namespace ks

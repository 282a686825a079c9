#include "host/permissions.h"

#include "base/gbk_literal.h"

namespace ks {

namespace {

constexpr const char* kPermissionNames[] = {
#include "host/permission_names.inc"
};
static_assert(sizeof kPermissionNames / sizeof kPermissionNames[0] == kPermissionCount,
              "one name per permission index");

}  // namespace

const char* permissionName(int32_t index) {
  if (index < 1 || index > kPermissionCount) return nullptr;
  return kPermissionNames[index - 1];
}

}  // namespace ks

/*
 * Turns a 1-based permission index into a host function name by reading a constant array built
 * from the included list.
 */
#include "host/permissions.h"

#include <iterator>

#include "base/gbk_literal.h"
#include "host/permissions_by_name.h"

namespace ks {

namespace {

constexpr const char* kPermissionNames[] = {
#include "host/permission_names.inc"
};

}  // namespace

const int32_t kPermissionCount = static_cast<int32_t>(std::size(kPermissionNames));
static_assert(std::size(kPermissionNames) == permission::kCount,
              "the names by index are made from the same list, one per row");

const char* permissionName(int32_t index) {
  // Index 1 reads element 0 and kPermissionCount the last element; 0 and negatives give null.
  if (index < 1 || index > kPermissionCount) return nullptr;
  return kPermissionNames[index - 1];
}

}  // namespace ks

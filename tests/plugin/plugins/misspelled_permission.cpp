// Does not compile: the permission list has no host function named 发送群消.
#include "plugin/plugin.h"

constexpr ks::PermissionRequest kPermissions[] = {{ks::permission::发送群消, "reason"}};

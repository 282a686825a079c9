// The method list of docs/host-api.md, made from the plug-in's host-function list.
#pragma once

#include <string>

namespace ks {

// One line per method, in slot order: "- `name` (kinds) → result", UTF-8.
std::string hostApiMethodList();

}  // namespace ks

// The names of the host functions as script lines and options write them (UTF-8): a name is
// checked against the host-function list, and a misspelt one gets the nearest real name.
#pragma once

#include <string>

#include "api/host_functions.h"

namespace ks {

namespace devhost {

// The list's row for the name, or null.
const HostFunctionInfo* findHostFunction(const std::string& nameUtf8);
// Whether the host can offer the function as a recording stub: its method passes its
// arguments as they are (the stack words follow from the kinds) and its answer is a text,
// a number, a flag or nothing.
bool canBeStub(const HostFunctionInfo& f);
// The real name closest to nameUtf8 (fewest characters added, removed or changed); "" when
// none is close enough to be meant.
std::string nearestHostFunction(const std::string& nameUtf8);
// "no host function is named NAME", with "; did you mean X?" when one is close.
std::string unknownHostFunction(const std::string& nameUtf8);

}  // namespace devhost

}  // namespace ks

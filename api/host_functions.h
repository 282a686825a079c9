// The host-function list as data, for the method table's users, the tests and the
// documentation: one entry per line of host_functions.def, in slot order.
#pragma once

namespace ks {

struct HostFunctionInfo {
  const char* name;         // the host's function name, GBK
  const char8_t* nameUtf8;  // the same name in UTF-8
  const char* result;       // t b i L none y parser
  const char* kinds;        // the argument kinds as written in the list, e.g. "L, L, t, b_o"
  bool own;                 // the method's body is written by hand
};

extern const HostFunctionInfo kHostFunctions[];
extern const int kHostFunctionCount;

}  // namespace ks

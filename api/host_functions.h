// The host-function list as data, for the method table's users, the tests and the
// documentation: one entry per line of host_functions.def, in slot order, and each line's
// argument kinds as a constant array. Constant data; safe on any thread.
#pragma once

#include <array>
#include <span>

#include "api/host_kinds.h"

namespace ks {

// The number of lines of host_functions.def.
inline constexpr int kHostFunctionCount = 0
#define KS_HOST_FN(name, res, rule, ...) +1
#include "api/host_functions.def"
#undef KS_HOST_FN
    ;

// The argument kinds of each host function, by its name: host_function_kinds::发送群消息.
namespace host_function_kinds {
#define KS_HOST_FN(name, res, rule, ...)                                      \
  inline constexpr std::array<HostArgKind, KS_PP_NARGS(__VA_ARGS__)> name = { \
      {KS_PP_EACH(KS_HF_KIND, __VA_ARGS__)}};
#include "api/host_functions.def"
#undef KS_HOST_FN
}  // namespace host_function_kinds

struct HostFunctionInfo {
  const char* name;                    // the host's function name, GBK
  const char8_t* nameUtf8;             // the same name in UTF-8
  const char* result;                  // t b i L none y parser
  std::span<const HostArgKind> kinds;  // the argument kinds, in order
  bool own;                            // the method's body is written by hand
};

extern const HostFunctionInfo kHostFunctions[kHostFunctionCount];

}  // namespace ks

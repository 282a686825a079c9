// The methods whose arguments go to the host as they are, the method table and the list as
// data — all made from host_functions.def.
#include <new>

#include "api/host_api.h"
#include "api/host_call.h"
#include "api/host_functions.h"
#include "api/text_code_parser.h"

#define KS_OWN_plain(...)
#define KS_OWN_own(...)
#define KS_PLAIN_plain(name, res, ...)                                                  \
  hk::r_##res HostApi::name(KS_PP_EACH(KS_HF_PARAM_DEF, __VA_ARGS__)) {                 \
    return hostcall::hostCall<hk::r_##res>(*this, #name KS_PP_EACH_COMMA(__VA_ARGS__)); \
  }
#define KS_PLAIN_own(...)
// Parameters of a definition: no default arguments here.
#define KS_HF_PARAM_DEF(n, k) hk::k a##n
#define KS_PP_EACH_COMMA(...) __VA_OPT__(, KS_PP_EACH(KS_HF_ARG, __VA_ARGS__))

#define KS_HOST_FN(name, res, rule, ...) KS_PLAIN_##rule(name, res __VA_OPT__(, ) __VA_ARGS__)
#include "api/host_functions.def"
#undef KS_HOST_FN

namespace {

// A method-table slot: a stdcall routine taking the object first, then the method's arguments.
template <auto M>
struct Slot;
template <class R, class... A, R (HostApi::*M)(A...)>
struct Slot<M> {
  static R KS_STDCALL call(HostApi* self, A... a) { return (self->*M)(a...); }
};
template <class R, class... A, R (HostApi::*M)(A...) const>
struct Slot<M> {
  static R KS_STDCALL call(const HostApi* self, A... a) { return (self->*M)(a...); }
};

void KS_STDCALL destroySlot(HostApi* self) {
  self->~HostApi();
}
HostApi* KS_STDCALL copySlot(const HostApi* self) {
  return new (heapAllocZero(sizeof(HostApi))) HostApi(*self);
}

template <class F>
const void* slot(F f) {
  return reinterpret_cast<const void*>(f);
}

}  // namespace

extern const void* const kHostApiMethods[];
const void* const kHostApiMethods[] = {
    slot(&destroySlot),
    slot(&copySlot),
    slot(&Slot<&HostApi::LookupAddress>::call),
    slot(&Slot<&HostApi::SetKeyAndTable>::call),
#define KS_HOST_FN(name, res, rule, ...) slot(&Slot<&HostApi::name>::call),
#include "api/host_functions.def"
#undef KS_HOST_FN
};

const HostFunctionInfo kHostFunctions[] = {
#define KS_HOST_FN(name, res, rule, ...) {#name, u8"" #name, #res, #__VA_ARGS__, KS_IS_OWN_##rule},
#define KS_IS_OWN_plain false
#define KS_IS_OWN_own true
#include "api/host_functions.def"
#undef KS_HOST_FN
};
const int kHostFunctionCount = sizeof kHostFunctions / sizeof kHostFunctions[0];
static_assert(sizeof kHostApiMethods / sizeof kHostApiMethods[0] ==
                  HostApi::kFirstFunctionSlot + sizeof kHostFunctions / sizeof kHostFunctions[0],
              "one slot per host function");

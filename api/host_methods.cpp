// The methods whose arguments go to the host as they are, the method table and the list as
// data — all made from host_functions.def.
#include <iterator>
#include <new>

#include "api/host_api.h"
#include "api/host_call.h"
#include "api/host_functions.h"
#include "api/text_code_parser.h"
#include "base/gbk_literal.h"
#include "base/method_table.h"

namespace ks {

// The host's name of a function, as the GBK bytes the lookup searches for.
#define KS_HOST_NAME(name) KS_GBK(#name)

#define KS_OWN_plain(...)
#define KS_OWN_own(...)
#define KS_PLAIN_plain(name, res, ...)                                                        \
  hk::r_##res HostApi::name(KS_PP_EACH(KS_HF_PARAM_DEF, __VA_ARGS__)) {                       \
    return hostcall::hostCall<hk::r_##res>(*this,                                             \
                                           KS_HOST_NAME(name) KS_PP_EACH_COMMA(__VA_ARGS__)); \
  }
#define KS_PLAIN_own(...)
// Parameters of a definition: no default arguments here.
#define KS_HF_PARAM_DEF(n, k) hk::k a##n
#define KS_PP_EACH_COMMA(...) __VA_OPT__(, KS_PP_EACH(KS_HF_ARG, __VA_ARGS__))

#define KS_HOST_FN(name, res, rule, ...) KS_PLAIN_##rule(name, res __VA_OPT__(, ) __VA_ARGS__)
#include "api/host_functions.def"
#undef KS_HOST_FN

namespace {

void KS_STDCALL destroySlot(HostApi* self) {
  self->~HostApi();
}
HostApi* KS_STDCALL copySlot(HostApi* self) {
  return new (heapAllocZero(sizeof(HostApi))) HostApi(*self);
}

// The kinds of the list and the call mechanism give every kind the same stack words.
#define KS_HK_CHECK_WORDS(code, type, written, words)                                \
  static_assert(stackWords(HostArgCode::k##code) == hostcall::Arg<hk::code>::kWords, \
                "stack words of " written);
KS_HOST_ARG_KINDS(KS_HK_CHECK_WORDS)
#undef KS_HK_CHECK_WORDS

}  // namespace

const void* const kHostApiMethods[] = {
    ks::slot(&destroySlot),
    ks::slot(&copySlot),
    ks::methodSlot<ks::PlainSlotForm, &HostApi::LookupAddress>(),
    ks::methodSlot<ks::PlainSlotForm, &HostApi::SetKeyAndTable>(),
#define KS_HOST_FN(name, res, rule, ...) ks::methodSlot<ks::PlainSlotForm, &HostApi::name>(),
#include "api/host_functions.def"
#undef KS_HOST_FN
};
static_assert(std::size(kHostApiMethods) == HostApi::kSlotCount, "4 fixed slots, then the list");

const HostFunctionInfo kHostFunctions[] = {
#define KS_HOST_FN(name, res, rule, ...) \
  {KS_HOST_NAME(name), u8"" #name, #res, host_function_kinds::name, KS_IS_OWN_##rule},
#define KS_IS_OWN_plain false
#define KS_IS_OWN_own true
#include "api/host_functions.def"
#undef KS_HOST_FN
};
static_assert(std::size(kHostFunctions) == kHostFunctionCount, "one entry per line");

}  // namespace ks

// The methods whose arguments go to the host as they are, the method table and the list as
// data — all made from host_functions.def.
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

// Slot numbers by method name, for the checks below: kSlot_发送群消息 and so on.
enum HostSlot : int {
  kSlotBeforeFunctions = HostApi::kFirstFunctionSlot - 1,
#define KS_HOST_FN(name, res, rule, ...) kSlot_##name,
#include "api/host_functions.def"
#undef KS_HOST_FN
  kHostSlotCount
};
static_assert(kHostSlotCount == HostApi::kSlotCount, "400 slots: 4 fixed, 396 methods");
// The host functions other parts of the plug-in call, and both ends of the list.
static_assert(kSlot_输出日志 == 4 && kSlot_发送群消息 == 6 && kSlot_取框架QQ == 30 &&
                  kSlot_取插件数据目录 == 72 && kSlot_取插件文件名 == 161 &&
                  kSlot_创建Ferrowin文本代码解析类对象 == 239 && kSlot_ark消息签名 == 399,
              "host functions in their slots");

}  // namespace

const void* const kHostApiMethods[HostApi::kSlotCount] = {
    ks::slot(&destroySlot),
    ks::slot(&copySlot),
    ks::methodSlot<ks::PlainSlotForm, &HostApi::LookupAddress>(),
    ks::methodSlot<ks::PlainSlotForm, &HostApi::SetKeyAndTable>(),
#define KS_HOST_FN(name, res, rule, ...) ks::methodSlot<ks::PlainSlotForm, &HostApi::name>(),
#include "api/host_functions.def"
#undef KS_HOST_FN
};

const HostFunctionInfo kHostFunctions[] = {
#define KS_HOST_FN(name, res, rule, ...) \
  {KS_HOST_NAME(name), u8"" #name, #res, #__VA_ARGS__, KS_IS_OWN_##rule},
#define KS_IS_OWN_plain false
#define KS_IS_OWN_own true
#include "api/host_functions.def"
#undef KS_HOST_FN
};
const int kHostFunctionCount = sizeof kHostFunctions / sizeof kHostFunctions[0];
static_assert(sizeof kHostFunctions / sizeof kHostFunctions[0] ==
                  HostApi::kSlotCount - HostApi::kFirstFunctionSlot,
              "one slot per host function");

}  // namespace ks

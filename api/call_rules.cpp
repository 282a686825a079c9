// Methods whose host function receives other values than the caller gave: defaults applied
// before the call, arguments in another order, and the audio converters, which call no host
// function of their own.
#include "api/host_api.h"
#include "api/host_call.h"
#include "api/voice.h"
#include "base/gbk_literal.h"

namespace ks {

using hostcall::hostCall;

namespace {
// Colours of a log line (0x00BBGGRR) when the caller leaves them out: green on white.
constexpr int32_t kLogTextColour = 0x008000;
constexpr int32_t kLogBackground = 0xFFFFFF;
constexpr int32_t kDefaultCollectionAmount = 5000000;

int32_t withinOr(const Opt<int32_t>& v, int32_t lo, int32_t hi, int32_t fallback) {
  return (v.given && v.value >= lo && v.value <= hi) ? v.value : fallback;
}
}  // namespace

HeapText HostApi::输出日志(hk::t text, hk::i_o textColour, hk::i_o background) {
  return hostCall<HeapText>(*this, KS_GBK("输出日志"), text, textColour.valueOr(kLogTextColour),
                            background.valueOr(kLogBackground));
}

bool HostApi::群权限_设置群发言频率(hk::L account, hk::L group, hk::i limit) {
  return hostCall<bool>(*this, KS_GBK("群权限_设置群发言频率"), account, group,
                        limit < 0 ? 0 : limit);
}

bool HostApi::群权限_设置群查找方式(hk::L account, hk::L group, hk::i_o way) {
  return hostCall<bool>(*this, KS_GBK("群权限_设置群查找方式"), account, group,
                        withinOr(way, 0, 2, 1));
}

bool HostApi::置群内消息通知(hk::L account, hk::L group, hk::L member, hk::i_o way) {
  return hostCall<bool>(*this, KS_GBK("置群内消息通知"), account, group, member,
                        withinOr(way, 0, 2, 2));
}

void HostApi::重载自身(hk::t_o path) {
  // Only a left-out path becomes "empty"; a given empty text goes as it is.
  hostCall<void>(*this, KS_GBK("重载自身"), path.given ? path.value : "empty");
}

HeapText HostApi::取收款链接(hk::L account, hk::i_m amount, hk::t text) {
  int32_t a = amount.valueOr(0);
  return hostCall<HeapText>(*this, KS_GBK("取收款链接"), account,
                            a > 0 ? a : kDefaultCollectionAmount, text);
}

bool HostApi::创建子频道(hk::L account, hk::L channel, hk::t a3, hk::t a4, hk::i_m a5, hk::i_m a6,
                         hk::i_m a7, hk::i_m a8, hk::i_m a9, hk::rLa_m a10, hk::rLa_m a11,
                         hk::i a12, hk::i a13) {
  return hostCall<bool>(*this, KS_GBK("创建子频道"), account, channel, a3, a4, a5.valueOr(2),
                        a6.valueOr(1), a7, a8, a9, a10, a11, a12, a13);
}

// The host takes the picture (the fifth argument) last.
HeapText HostApi::发送群公告(hk::L a1, hk::L a2, hk::t a3, hk::t a4, hk::y_o a5, hk::t_o a6,
                             hk::b_o a7, hk::b_o a8, hk::b_o a9, hk::b_o a10, hk::b_o a11) {
  return hostCall<HeapText>(*this, KS_GBK("发送群公告"), a1, a2, a3, a4, a6, a7, a8, a9, a10, a11,
                            a5);
}

// The host takes the path (the fourth argument) second, and the fifth argument last.
HeapText HostApi::上传频道文件(hk::L a1, hk::L a2, hk::L a3, hk::t a4, hk::i_o a5, hk::i_o a6,
                               hk::i_o a7) {
  return hostCall<HeapText>(*this, KS_GBK("上传频道文件"), a1, a4, a2, a3, a6, a7, a5);
}

ByteArray HostApi::SilkDecode(hk::t path) {
  return silkDecode(*this, path);
}
ByteArray HostApi::SilkEncode(hk::t path) {
  return silkEncode(*this, path);
}
ByteArray HostApi::AmrEncode(hk::t path) {
  return amrEncode(*this, path);
}

}  // namespace ks

// Upload methods that extend the host's media text code with fields the host never receives
// (wide, high, cartoon, str, time), and the card code that gains a force_send field.
#include <cstring>

#include "api/host_api.h"
#include "api/host_call.h"
#include "base/gbk_literal.h"
#include "base/gbk_text.h"

namespace ks {

using hostcall::hostCall;

namespace {

// Whether a host answer ends in the character "]" (a second byte 5D of a double-byte
// character, as in 乚, is no bracket).
bool endsInBracket(std::string_view v) {
  return !v.empty() && gbkFindLast(v, ']') == v.size() - 1;
}

// Appends ",name=value" pairs in place of a code's final "]"; a code that does not end in
// "]" (an error text, or nothing) is returned as the host gave it.
class CodeFields {
 public:
  explicit CodeFields(HeapText code) : code_(std::move(code)) {
    std::string_view v = code_.view();
    ok_ = endsInBracket(v);
    if (ok_) out_.append(v.substr(0, v.size() - 1));
  }
  CodeFields& add(const char* name, int32_t v) {
    if (ok_) out_.append(name).appendInt(v);
    return *this;
  }
  CodeFields& add(const char* name, bool v) {
    if (ok_) out_.append(name).append(v ? "true" : "false");
    return *this;
  }
  CodeFields& add(const char* name, const char* v) {
    if (ok_) out_.append(name).append(v);
    return *this;
  }
  HeapText finish() {
    if (!ok_) return std::move(code_);
    out_.append(']');
    return HeapText(out_.take());
  }

 private:
  HeapText code_;
  TextBuilder out_;
  bool ok_ = false;
};

HeapText imageCode(HeapText code, const Opt<int32_t>& wide, const Opt<int32_t>& high,
                   const Opt<bool>& cartoon, const Opt<const char*>& str) {
  return CodeFields(std::move(code))
      .add(",wide=", wide.valueOr(0))
      .add(",high=", high.valueOr(0))
      .add(",cartoon=", cartoon.valueOr(false))
      .add(",str=", str.valueOr(""))
      .finish();
}

HeapText voiceCode(HeapText code, const Opt<int32_t>& time) {
  return CodeFields(std::move(code)).add(",time=", time.valueOr(0)).finish();
}

}  // namespace

HeapText HostApi::上传好友图片(hk::L account, hk::L friendNumber, hk::b_m flag, hk::y image,
                               hk::i_o wide, hk::i_o high, hk::b_o cartoon, hk::t_o str) {
  return imageCode(
      hostCall<HeapText>(*this, KS_GBK("上传好友图片"), account, friendNumber, flag, image), wide,
      high, cartoon, str);
}

HeapText HostApi::上传群图片(hk::L account, hk::L group, hk::b_m flag, hk::y image, hk::i_o wide,
                             hk::i_o high, hk::b_o cartoon, hk::t_o str) {
  return imageCode(hostCall<HeapText>(*this, KS_GBK("上传群图片"), account, group, flag, image),
                   wide, high, cartoon, str);
}

HeapText HostApi::上传好友语音(hk::L account, hk::L friendNumber, hk::i_m number, hk::t_m text,
                               hk::y audio, hk::i_o time) {
  return voiceCode(
      hostCall<HeapText>(*this, KS_GBK("上传好友语音"), account, friendNumber, number, text, audio),
      time);
}

HeapText HostApi::上传群语音(hk::L account, hk::L group, hk::i_m number, hk::t_m text, hk::y audio,
                             hk::i_o time) {
  return voiceCode(
      hostCall<HeapText>(*this, KS_GBK("上传群语音"), account, group, number, text, audio), time);
}

HeapText HostApi::上传小视频(hk::L account, hk::L group, hk::t text, hk::y video, hk::i_o wide,
                             hk::i_o high, hk::i_o time) {
  return CodeFields(hostCall<HeapText>(*this, KS_GBK("上传小视频"), account, group, text, video))
      .add(",wide=", wide.valueOr(0))
      .add(",high=", high.valueOr(0))
      .add(",time=", time.valueOr(0))
      .finish();
}

HeapText HostApi::上传频道图片(hk::L account, hk::L channel, hk::L subChannel, hk::y image,
                               hk::i_o wide, hk::i_o high, hk::b_o cartoon) {
  return CodeFields(
             hostCall<HeapText>(*this, KS_GBK("上传频道图片"), account, channel, subChannel, image))
      .add(",wide=", wide.valueOr(0))
      .add(",high=", high.valueOr(0))
      .add(",cartoon=", cartoon.valueOr(false))
      .finish();
}

HeapText HostApi::构造卡片消息文本代码(hk::t text, hk::i_o number, hk::b_o forceSend) {
  HeapText code = hostCall<HeapText>(*this, KS_GBK("构造卡片消息文本代码"), text, number);
  std::string_view v = code.view();
  if (!endsInBracket(v)) return code;
  size_t comma = v.find(",val=");
  if (comma == std::string_view::npos) return code;
  TextBuilder out;
  out.append(v.substr(0, comma + 1))
      .append("force_send=")
      .append(forceSend.valueOr(false) ? "true" : "false")
      .append(',')
      .append(v.substr(comma + 1));
  return HeapText(out.take());
}

}  // namespace ks

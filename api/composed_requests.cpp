// Methods that compose what the host receives (the profile JSON text, the check-in form),
// take over a host object (the text-code parser), or read their outputs from scratch
// variables of their own before they fill the caller's variables.
#include <cstring>
#include <new>

#include "api/host_api.h"
#include "api/host_call.h"
#include "api/text_code_parser.h"
#include "base/gbk_literal.h"

namespace ks {

using hostcall::hostCall;

namespace {

// A left-out value writes nothing, while a given null writes an empty string, so the host can tell
// the two apart. The trailing comma is left for the caller to remove.
void member(TextBuilder& out, const char* key, const Opt<const char*>& v) {
  if (!v.given) return;
  out.append('"').append(key).append("\":\"");
  out.appendJsonEscaped(v.value ? v.value : "");
  out.append("\",");
}

// Numbers are written in quotes too, so gender 2 becomes the text "2" in the JSON.
void member(TextBuilder& out, const char* key, int32_t v) {
  out.append('"').append(key).append("\":\"").appendInt(v).append("\",");
}

// The check-in form sent when the caller gives none.
constexpr char kCheckInForm[] =
    "template_data=&gallery_info=%7B%22category_id%22%3A9%2C%22page%22%3A0%2C%22pic_id%22%3A124%7D"
    "&template_id=%7B%7D&client=2&lgt=0&lat=0&poi=&pic_id=&text=%E5%AD%A6%E4%B9%A0%E6%89%93%E5%8D%"
    "A1";

}  // namespace

// Builds the JSON in two stages: first the opening and the given members, each ending in a comma,
// then the same text without its last comma and with both braces closed. Left-out fields don't
// appear at all. A gender outside 1..2 or an occupation outside 1..14 is sent as 1.
bool HostApi::修改资料(hk::L account, hk::t_o nickname, hk::i_o gender, hk::t_o birthday,
                       hk::i_o occupation, hk::t_o company, hk::t_o location, hk::t_o hometown,
                       hk::t_o email, hk::t_o description) {
  TextBuilder out;
  out.append("{\"info\":{");
  member(out, KS_GBK("昵称"), nickname);
  if (gender.given)
    member(out, KS_GBK("性别"), (gender.value == 1 || gender.value == 2) ? gender.value : 1);
  member(out, KS_GBK("生日"), birthday);
  if (occupation.given) {
    member(out, KS_GBK("职业"),
           (occupation.value >= 1 && occupation.value <= 14) ? occupation.value : 1);
  }
  member(out, KS_GBK("公司"), company);
  member(out, KS_GBK("所在地"), location);
  member(out, KS_GBK("家乡"), hometown);
  member(out, KS_GBK("邮箱"), email);
  member(out, KS_GBK("个人说明"), description);
  std::string_view v = out.view();
  // With no member given the text still ends in '{' and is kept whole, which gives {"info":{}}.
  // Otherwise exactly one comma is cut. v points into out, so out must stay unchanged until this
  // copy is made.
  HeapText composed(textCopyN(v.data(), v.back() == ',' ? v.size() - 1 : v.size()));
  TextBuilder profile;
  profile.append(composed.view()).append("}}");
  HeapText text(profile.take());
  return hostCall<bool>(*this, KS_GBK("修改资料"), account, text.get());
}

bool HostApi::群聊签到(hk::L account, hk::L group, hk::t_o form) {
  // Left-out, null and empty forms all select the built-in one.
  const char* f = (form.given && form.value && *form.value) ? form.value : kCheckInForm;
  return hostCall<bool>(*this, KS_GBK("群聊签到"), account, group, f);
}

// The host answers with the address of a variable that holds the object pointer, hence the extra
// dereference below. An answer of zero or less, or a null pointer in that variable, gives a parser
// of the plug-in's own instead.
TextCodeParser* HostApi::创建Ferrowin文本代码解析类对象() {
  int32_t h = hostCall<int32_t>(*this, KS_GBK("创建Ferrowin文本代码解析类对象"));
  if (h <= 0) return TextCodeParser::newOwn();
  // The host's variable holds its object; it is read, never changed.
  TextCodeParser* host = *reinterpret_cast<TextCodeParser* const*>(static_cast<uintptr_t>(h));
  if (host == nullptr) return TextCodeParser::newOwn();
  TextCodeParser* c = host->copy();
  // The caller gets a copy of the copy. Only the intermediate one is released here; the host's
  // object is not.
  TextCodeParser* result = c->copy();
  releaseTextCodeParser(c);
  return result;
}

HeapText HostApi::QQ列表_二维码登录_拉取二维码(hk::L account, hk::ry picture) {
  // The host is handed a variable that already holds an empty block, not a null one.
  ByteArray v = ByteArray::copyOf(nullptr, 0);
  HeapText answer = hostCall<HeapText>(*this, KS_GBK("QQ列表_二维码登录_拉取二维码"), account, &v);
  if (picture != nullptr) {
    // The caller's variable gets a fresh block with the same bytes, or null if the host left null;
    // v keeps ownership of the block it holds. The text answer is returned even when picture is
    // null.
    picture->reset(v.block() ? ByteBlock::create(v.data(), static_cast<size_t>(v.size()))
                             : nullptr);
  }
  return answer;
}

bool HostApi::取私信频道Id(hk::L a1, hk::L a2, hk::L a3, hk::rL first, hk::rL second) {
  if (first) *first = 0;
  if (second) *second = 0;
  // The host delivers both ids as texts, so it writes into these two variables and the numbers are
  // parsed from them afterwards, whether or not the call reports success.
  HeapText t1, t2;
  bool ok = hostCall<bool>(*this, KS_GBK("取私信频道Id"), a1, a2, a3, &t1, &t2);
  if (first) *first = textToInt64(t1.raw());
  if (second) *second = textToInt64(t2.raw());
  return ok;
}

}  // namespace ks

#include "examples/account-list/account_list.h"

#include <cstdint>
#include <string>

#include "author/author.h"
#include "base/gbk_literal.h"
#include "json/document.h"

namespace ks {

namespace {

// The JSON classes read and write host texts: a member name goes to them in GBK.
constexpr auto& kInfoName = KS_GBK("收发信息");

// "已登录账号：N", then one line per account in the host's order: its number, a colon and
// its 收发信息 text.
std::string accountListReply(JsonDocument& doc) {
  JsonTextArray names;  // owns the names it is given
  const int32_t count = doc.GetMemberNames("QQlist", &names);
  std::string reply = concat(u8"已登录账号：", count);
  for (int32_t i = 0; i < count; ++i) {
    // A member found by its name, not by a path: an account name needs no escaping. The
    // reference points into doc's tree and goes before doc does.
    JsonNodeRef account = doc.GetMember("QQlist", names[i]);
    reply += concat("\r\n", toUtf8(names[i]), u8"：", takeUtf8(account.GetText(kInfoName)));
  }
  return reply;
}

}  // namespace

void answerAccountList(const GroupMessage& message, std::string_view) {
  if (!message.fromReceiver()) return;  // only the account itself may ask
  // The document owns the parsed tree and frees it when it goes.
  JsonDocument doc;
  const std::string answer = callHost(&HostApi::取框架QQ);
  if (!doc.ParseText(toHostText(answer).c_str())) return;  // empty or not JSON: no reply
  message.reply(accountListReply(doc));
}

}  // namespace ks

#include "account_list.h"

#include <string>
#include <vector>

#include "author/author.h"

namespace ks {

namespace {

// "已登录账号：N", then one line per account in the host's order: its number, a colon and
// its 收发信息 text.
Utf8Text accountListReply(const Utf8Json& answer) {
  const std::vector<std::string> names = answer.memberNames(u8"QQlist");
  Utf8Text reply = concat(u8"已登录账号：", names.size());
  for (const std::string& name : names) {
    // A member found by its name, not by a path: an account name needs no escaping.
    reply += concat(u8"\r\n", name, u8"：", answer.member(u8"QQlist", name).text(u8"收发信息"));
  }
  return reply;
}

}  // namespace

void answerAccountList(const GroupMessage& message, std::string_view) {
  if (!message.fromReceiver()) return;  // only the account itself may ask
  // The document owns the parsed tree and frees it when it goes.
  const Utf8Json answer(callHost(&HostApi::取框架QQ));
  if (!answer.ok()) return;  // empty or not JSON: no reply
  message.reply(accountListReply(answer));
}

}  // namespace ks

#include "examples/account-list/account_list.h"

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/text.h"
#include "host/records.h"
#include "json/document.h"

namespace ks {

namespace {

// Texts the host sees are GBK: KS_GBK makes the bytes from the UTF-8 written here.
constexpr auto& kCommand = KS_GBK("账号列表");
constexpr auto& kCountLine = KS_GBK("已登录账号：");
constexpr auto& kColon = KS_GBK("：");
constexpr auto& kInfoName = KS_GBK("收发信息");

bool isAccountListCommand(const GroupMessageRecord& rec) {
  return rec.fromAccount == rec.selfAccount && textEquals(rec.messageText, kCommand);
}

// "已登录账号：N", then one line per account in the host's order: its number, a colon and
// its 收发信息 text. The caller frees the reply.
char* accountListReply(JsonDocument& doc) {
  JsonTextArray names;  // owns the names it is given
  const int32_t count = doc.GetMemberNames("QQlist", &names);
  TextBuilder reply;
  reply.append(kCountLine).appendInt(count);
  for (int32_t i = 0; i < count; ++i) {
    // A member found by its name, not by a path: an account name needs no escaping. The
    // reference points into doc's tree and goes before doc does.
    JsonNodeRef account = doc.GetMember("QQlist", names[i]);
    HeapText info(account.GetText(kInfoName));
    reply.append("\r\n").append(names[i]).append(kColon).append(info.view());
  }
  return reply.take();
}

void answerAccountList(const GroupMessageRecord& rec) {
  JsonDocument doc;  // owns the parsed tree and frees it when it goes
  {
    HeapText answer = hostApi().取框架QQ();    // our copy of the host's answer
    if (!doc.ParseText(answer.get())) return;  // empty or not JSON: no reply
  }
  HeapText reply(accountListReply(doc));
  // The host's answer to 发送群消息 is a text of ours; it is freed unread.
  HeapText sent = hostApi().发送群消息(rec.selfAccount, rec.groupNumber, reply.get(), false);
}

}  // namespace

int32_t handleAccountList(const GroupMessageRecord* hostRecord) {
  GroupMessageRecord* rec = copyRecord(hostRecord);  // the host's record is only read
  if (rec != nullptr && isAccountListCommand(*rec)) answerAccountList(*rec);
  freeRecord(rec);
  return 0;
}

}  // namespace ks

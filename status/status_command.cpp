#include "status/status_command.h"

#include <cstring>

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "base/text.h"
#include "host/records.h"
#include "json/document.h"
#include "status/account_status.h"
#include "status/time_text.h"

namespace ks {

namespace {

constexpr char kCommand[] = "Kestrune";
constexpr auto& kAccountLine = KS_GBK("账号：");
constexpr auto& kHostTimeLine = KS_GBK("\r\n框架运行时间：\r\n");
constexpr auto& kAccountTimeLine = KS_GBK("\r\n本账号运行时间：\r\n");
constexpr auto& kNowLine = KS_GBK("\r\n当前时间：\r\n");
constexpr char kListPath[] = "QQlist";
constexpr auto& kInfoPathEnd = KS_GBK(".收发信息");

bool isStatusCommand(const GroupMessageRecord& rec) {
  return rec.fromAccount == rec.selfAccount && rec.messageText != nullptr &&
         strcmp(rec.messageText, kCommand) == 0;
}

// The account number a member name stands for: leading blanks, an optional sign, then
// decimal digits up to the first other character; no digits gives 0. A number beyond the
// 64-bit range stops at its end of the range instead of wrapping around, so a huge name
// never passes for a real account.
int64_t accountNumber(const char* name) {
  const char* p = name ? name : "";
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    v = v > (limit - digit) / 10 ? limit : v * 10 + digit;
  }
  return negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

// Appends a member name as one path step: the path characters . [ ] and \ get a backslash,
// so a listed name is always looked up as it stands. Double-byte characters are copied
// whole (their second byte may be 5C, the backslash).
void appendPathStep(TextBuilder& path, const char* name) {
  for (std::string_view ch : ks::GbkChars(name ? name : "")) {
    if (ch == "." || ch == "[" || ch == "]" || ch == "\\") path.append('\\');
    path.append(ch);
  }
}

// The status reply for account self, whose member in "QQlist" is called name.
char* statusReply(JsonDocument& doc, int64_t self, const char* name) {
  HeapText account(textFromInt64(self));
  const double now = localNow();
  double start;
  {
    HeapText startText(processStartText(0));
    start = startTextToDate(startText.get());
  }
  HeapText hostTime(durationText(now, start));
  HeapText info;
  {
    TextBuilder path;
    path.append(kListPath).append('.');
    appendPathStep(path, name);
    path.append(kInfoPathEnd);
    HeapText pathText(path.take());
    info = HeapText(doc.GetText(pathText.get()));
  }
  HeapText accountTime(accountRunningTime(info.get()));
  HeapText current(dateTimeText(localNow()));

  TextBuilder reply;
  reply.append(kAccountLine).append(account.view());
  reply.append(kHostTimeLine).append(hostTime.view());
  reply.append(kAccountTimeLine).append(accountTime.view());
  reply.append(kNowLine).append(current.view());
  return reply.take();
}

void answerStatus(const GroupMessageRecord& rec, JsonDocument& doc, JsonTextArray& names) {
  {
    HeapText answer = hostApi().取框架QQ();
    doc.ParseText(answer.get());
  }
  doc.GetMemberNames(kListPath, &names);
  const int32_t count = names.size();
  for (int32_t i = 0; i < count; ++i) {
    if (accountNumber(names[i]) != rec.selfAccount) continue;
    HeapText reply(statusReply(doc, rec.selfAccount, names[i]));
    HeapText sent = hostApi().发送群消息(rec.selfAccount, rec.groupNumber, reply.get(), false);
  }
}

}  // namespace

int32_t handleGroupMessage(const GroupMessageRecord* hostRecord) {
  JsonDocument doc;
  JsonTextArray names;
  GroupMessageRecord* rec = copyRecord(hostRecord);
  if (rec != nullptr && isStatusCommand(*rec)) answerStatus(*rec, doc, names);
  freeRecord(rec);
  return 0;
}

}  // namespace ks

// Reminder, a plug-in of one command: "提醒 10 喝水" posts "喝水" in the same group, as the
// receiving account, ten minutes later. A reminder is a timer of the plug-in (later/later.h):
// the host stopping the plug-in drops the reminders still to come. One that must survive a
// restart belongs in the plug-in's data, read again at start.
#include <charconv>
#include <string>
#include <string_view>

#include "author/author.h"
#include "later/later.h"
#include "plugin/plugin.h"

namespace {

constexpr int kMaxMinutes = 7 * 24 * 60;

// "10 喝水": the minutes, a blank, the text. False for anything else.
bool readReminder(std::string_view argument, int* minutes, std::string* text) {
  const size_t blank = argument.find(' ');
  if (blank == std::string_view::npos || blank + 1 >= argument.size()) return false;
  const char* end = argument.data() + blank;
  const auto [at, error] = std::from_chars(argument.data(), end, *minutes);
  if (error != std::errc() || at != end || *minutes < 1 || *minutes > kMaxMinutes) return false;
  *text = std::string(argument.substr(blank + 1));
  return true;
}

void remind(const ks::GroupMessage& message, std::string_view argument) {
  int minutes = 0;
  std::string text;
  if (!readReminder(argument, &minutes, &text)) {
    message.reply(u8"用法：提醒 分钟 内容，例如：提醒 10 喝水");
    return;
  }
  // The timer's callback has no event of its own: it names the account and the group of the
  // message that asked, captured here.
  const int64_t account = message.receiver();
  const int64_t group = message.group();
  ks::runAfter(std::chrono::minutes(minutes), [account, group, text] {
    ks::callHost(&ks::HostApi::发送群消息, account, group, text);
  });
  message.reply(u8"好的，", minutes, u8" 分钟后提醒：", text);
}

constexpr ks::Command kCommands[] = {
    {.text = u8"提醒",
     .match = ks::Match::kPrefix,
     .run = &remind,
     .needs = {{ks::permission::发送群消息, u8"到时在群里发出提醒"}}},
};
constexpr auto kPermissions = ks::permissionsOf<kCommands>();

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Reminder",
                 .author = "The Kestrune developers",
                 .description = "Kestrune example: a reminder posted in the group later.",
                 .version = "1.0",
                 .permissions = kPermissions},
    .handlers = {.group = ks::commandHandler<kCommands>},
};

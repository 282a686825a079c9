// The account list command: a logged-in account posting "账号列表" in a group gets, in
// that group, the list of every account logged in to the host with what the host lists
// under "收发信息" for it. Each call works on its own message view and document, so it is
// safe on several threads at once.
#pragma once

#include <string_view>

namespace ks {

class GroupMessage;

// The command's answer (a ks::CommandRun): replies when the receiving account posted the
// command itself, and to nobody else.
void answerAccountList(const GroupMessage& message, std::string_view argument);

}  // namespace ks

// The account list command: a logged-in account posting "账号列表" in a group gets, in
// that group, the list of every account logged in to the host with what the host lists
// under "收发信息" for it. Each call works on its own record copy and document, so it is
// safe on several threads at once.
#pragma once

#include <cstdint>

namespace ks {

struct GroupMessageRecord;

// The group handler of the command. Copies the host's record (never writes to it), answers
// when the command applies and frees everything it made. Always returns 0.
int32_t handleAccountList(const GroupMessageRecord* hostRecord);

}  // namespace ks

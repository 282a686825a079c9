// Handlers of the host's events. Each makes a deep copy of the host's record first, works
// only on the copy and frees it before returning; the host's record is never written.
// A null record pointer is not read and gives the handler's empty result. Kestrune's group
// handler is the status command's handleGroupMessage; handleGroupMessageCopy answers a group
// message for a plug-in without a group handler. Safe on several threads at once.
#pragma once

#include <cstdint>

#include "host/records.h"

namespace ks {

int32_t handleGroupMessageCopy(const GroupMessageRecord* hostRecord);
int32_t handlePrivateMessage(const PrivateMessageRecord* hostRecord);
int32_t handleGuildMessage(const GuildMessageRecord* hostRecord);
int32_t handleEvent(const EventRecord* hostRecord);
// Calls the host function 取插件文件名 (its answer is dropped) and returns a new copy of the
// record's fourth text, or null when that text is null. The caller frees the result.
char* handlePluginMessage(const PluginMessageRecord* hostRecord);

}  // namespace ks

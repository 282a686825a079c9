// The default handlers of the host's events: what a plug-in whose definition names no handler
// for an event does with it (Kestrune's group handler is the status command's
// handleGroupMessage). Each makes a deep copy of the host's record first, works only on the
// copy and frees it before returning; the host's record is never written. A null record
// pointer is not read and gives the handler's empty result. Safe on several threads at once.
#pragma once

#include <cstdint>

#include "host/records.h"

namespace ks {

int32_t defaultGroupHandler(const GroupMessageRecord* hostRecord);
int32_t defaultPrivateHandler(const PrivateMessageRecord* hostRecord);
int32_t defaultGuildHandler(const GuildMessageRecord* hostRecord);
int32_t defaultEventHandler(const EventRecord* hostRecord);
// Calls the host function 取插件文件名 (its answer is dropped) and returns a new copy of the
// record's fourth text, or null when that text is null. The caller frees the result.
char* defaultPluginMessageHandler(const PluginMessageRecord* hostRecord);

}  // namespace ks

#include "plugin/handlers.h"

#include "api/host_api.h"
#include "base/text.h"

namespace ks {

namespace {

// The handlers that only copy: the copy is made and released, nothing is read from it.
template <class Record>
int32_t copyAndRelease(const Record* hostRecord) {
  freeRecord(copyRecord(hostRecord));
  return 0;
}

}  // namespace

int32_t defaultGroupHandler(const GroupMessageRecord* hostRecord) {
  return copyAndRelease(hostRecord);
}

int32_t defaultPrivateHandler(const PrivateMessageRecord* hostRecord) {
  return copyAndRelease(hostRecord);
}

int32_t defaultGuildHandler(const GuildMessageRecord* hostRecord) {
  return copyAndRelease(hostRecord);
}

int32_t defaultEventHandler(const EventRecord* hostRecord) {
  return copyAndRelease(hostRecord);
}

char* defaultPluginMessageHandler(const PluginMessageRecord* hostRecord) {
  if (hostRecord == nullptr) return nullptr;
  PluginMessageRecord* copy = copyRecord(hostRecord);
  hostApi().取插件文件名();  // the answer is dropped
  char* reply = copy->replyText != nullptr ? textCopy(copy->replyText) : nullptr;
  freeRecord(copy);
  return reply;
}

}  // namespace ks

#include "author/events.h"

#include "api/host_api.h"
#include "author/host_calls.h"

namespace ks {

GroupMessage::GroupMessage(const GroupMessageRecord* hostRecord)
    : EventView(hostRecord), text_(toUtf8(record().messageText)) {}

Utf8Text GroupMessage::reply(Utf8View text) const {
  return callHost(&HostApi::发送群消息, receiver(), group(), text, false);
}

}  // namespace ks

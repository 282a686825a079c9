// A plug-in whose plug-in message handler answers KS_ANSWER: built twice with different
// answers (AnswerOne, AnswerTwo), it stands for one plug-in before and after a rebuild. The
// message "file-name" it answers with the host's answer of 取插件文件名.
#include <cstring>

#include "api/host_api.h"
#include "base/text.h"
#include "plugin/plugin.h"

namespace {

char* answer(const ks::PluginMessageRecord* record) {
  if (record->replyText != nullptr && std::strcmp(record->replyText, "file-name") == 0) {
    ks::HeapText name = ks::hostApi().取插件文件名();
    return ks::textCopy(name.get() != nullptr ? name.get() : "(null)");
  }
  return ks::textCopy(KS_ANSWER);
}

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Answering",
                 .author = "tests",
                 .description = "answers",
                 .version = "1",
                 .permissions = {}},
    .handlers = {.pluginMessage = &answer},
};

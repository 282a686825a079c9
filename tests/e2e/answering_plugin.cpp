// A plug-in whose plug-in message handler answers KS_ANSWER: built twice with different
// answers (AnswerOne, AnswerTwo), it stands for one plug-in before and after a rebuild.
#include "base/text.h"
#include "plugin/plugin.h"

namespace {

char* answer(const ks::PluginMessageRecord* /*record*/) {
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

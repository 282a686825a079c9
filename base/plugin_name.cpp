#include "base/plugin_name.h"

#include "base/text.h"

namespace ks {

namespace {
char* gPluginName = nullptr;
}  // namespace

const char* pluginName() {
  return gPluginName != nullptr ? gPluginName : "";
}

void setPluginName(const char* name) {
  char* copy = textCopy(name);
  textFree(gPluginName);
  gPluginName = copy;
}

void releasePluginName() {
  textFree(gPluginName);
  gPluginName = nullptr;
}

}  // namespace ks

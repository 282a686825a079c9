/*
 * Holds the name in one KeptText; a null name is stored as an allocated empty text.
 */
#include "base/plugin_name.h"

#include "base/kept_text.h"
#include "base/text.h"

namespace ks {

namespace {
KeptText gPluginName;
}  // namespace

const char* pluginName() {
  return gPluginName.orEmpty();
}

void setPluginName(const char* name) {
  gPluginName.keep(textCopy(name));
}

void releasePluginName() {
  gPluginName.release();
}

}  // namespace ks

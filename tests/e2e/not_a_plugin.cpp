// A library that loads but is not a plug-in: it has none of the plug-in's exports.
#include "platform/platform.h"

KS_EXPORT int KS_STDCALL notAPlugin() {
  return 0;
}

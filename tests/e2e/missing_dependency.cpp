// The dependency of needs_missing, built into a folder of its own where no search finds it.
#include "platform/platform.h"

KS_EXPORT int KS_STDCALL missingDependencyValue() {
  return 1;
}

// A library that loads only where the library it links against (missing_dependency) is found;
// the tests keep that one out of every folder the system searches.
#include "platform/platform.h"

KS_EXPORT int KS_STDCALL missingDependencyValue();

KS_EXPORT int KS_STDCALL needsMissing() {
  return missingDependencyValue();
}

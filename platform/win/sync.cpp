// Critical sections on Windows: the system's, in our record of the same layout; events: the
// system's.
#include <windows.h>

#include "platform/platform.h"

namespace ks::plat {
static_assert(sizeof(CRITICAL_SECTION) == sizeof(CriticalSection), "CRITICAL_SECTION layout");

namespace {
CRITICAL_SECTION* sectionOf(CriticalSection* cs) {
  return reinterpret_cast<CRITICAL_SECTION*>(cs);
}
}  // namespace

bool InitializeCriticalSectionAndSpinCount(CriticalSection* cs, uint32_t spinCount) {
  return ::InitializeCriticalSectionAndSpinCount(sectionOf(cs), spinCount) != FALSE;
}

void EnterCriticalSection(CriticalSection* cs) {
  ::EnterCriticalSection(sectionOf(cs));
}
void LeaveCriticalSection(CriticalSection* cs) {
  ::LeaveCriticalSection(sectionOf(cs));
}
void DeleteCriticalSection(CriticalSection* cs) {
  ::DeleteCriticalSection(sectionOf(cs));
}

Handle CreateEventA(bool manualReset, bool initialState) {
  return ::CreateEventA(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE, nullptr);
}
bool SetEvent(Handle event) {
  return ::SetEvent(event) != FALSE;
}
bool ResetEvent(Handle event) {
  return ::ResetEvent(event) != FALSE;
}

}  // namespace ks::plat

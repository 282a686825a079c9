// The thread pool on Windows: the process's default pool, each object made with a callback
// environment that names the library whose code its callbacks run, so the pool keeps that
// library loaded while a callback runs.
#include <windows.h>

#include "platform/platform.h"

namespace ks::plat {

namespace {

// The environment is read while the object is made; the object keeps what it needs.
template <class Object, class Callback, class Create>
Handle createWith(Create create, ThreadpoolCallback callback, void* context, Handle library) {
  TP_CALLBACK_ENVIRON environment;
  InitializeThreadpoolEnvironment(&environment);
  SetThreadpoolCallbackRunsLong(&environment);
  if (library != nullptr) SetThreadpoolCallbackLibrary(&environment, library);
  // The callback has the system's type: stdcall, the instance, the context and the object.
  Object object = create(reinterpret_cast<Callback>(callback), context, &environment);
  DestroyThreadpoolEnvironment(&environment);
  return object;
}

}  // namespace

Handle ModuleOfAddress(const void* address) {
  if (address == nullptr) return nullptr;  // the system would name the program
  HMODULE module = nullptr;
  const DWORD flags =
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (::GetModuleHandleExA(flags, static_cast<LPCSTR>(address), &module) == FALSE) return nullptr;
  return module;
}

Handle CreateThreadpoolWork(ThreadpoolCallback callback, void* context, Handle library) {
  return createWith<PTP_WORK, PTP_WORK_CALLBACK>(::CreateThreadpoolWork, callback, context,
                                                 library);
}
void SubmitThreadpoolWork(Handle work) {
  ::SubmitThreadpoolWork(static_cast<PTP_WORK>(work));
}
void WaitForThreadpoolWorkCallbacks(Handle work, bool cancelPending) {
  ::WaitForThreadpoolWorkCallbacks(static_cast<PTP_WORK>(work), cancelPending ? TRUE : FALSE);
}
void CloseThreadpoolWork(Handle work) {
  ::CloseThreadpoolWork(static_cast<PTP_WORK>(work));
}

Handle CreateThreadpoolTimer(ThreadpoolCallback callback, void* context, Handle library) {
  return createWith<PTP_TIMER, PTP_TIMER_CALLBACK>(::CreateThreadpoolTimer, callback, context,
                                                   library);
}
void SetThreadpoolTimer(Handle timer, int64_t delayMs) {
  if (delayMs < 0) {
    ::SetThreadpoolTimer(static_cast<PTP_TIMER>(timer), nullptr, 0, 0);
    return;
  }
  // A negative due time is relative, in 100-nanosecond units.
  const auto due = static_cast<uint64_t>(-(delayMs * 10000));
  FILETIME ft{static_cast<DWORD>(due), static_cast<DWORD>(due >> 32)};
  ::SetThreadpoolTimer(static_cast<PTP_TIMER>(timer), &ft, 0, 0);
}
void WaitForThreadpoolTimerCallbacks(Handle timer, bool cancelPending) {
  ::WaitForThreadpoolTimerCallbacks(static_cast<PTP_TIMER>(timer), cancelPending ? TRUE : FALSE);
}
void CloseThreadpoolTimer(Handle timer) {
  ::CloseThreadpoolTimer(static_cast<PTP_TIMER>(timer));
}

}  // namespace ks::plat

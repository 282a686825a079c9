// What only the development host calls, on Windows (so no plug-in links it): the process's
// threads from a Toolhelp32 snapshot with each one's start address; the process ended at
// once; a full path.
#include <windows.h>
// tlhelp32.h after windows.h, which it needs.
#include <tlhelp32.h>

#include "platform/platform.h"

namespace ks::plat {

uint32_t GetCurrentThreadId() {
  return ::GetCurrentThreadId();
}

namespace {

// The address a thread was started at, from ntdll's thread information (class 9, the
// Win32 start address), which the Windows headers of a program do not declare.
uintptr_t threadStartAddress(HANDLE thread) {
  using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  static const auto query = reinterpret_cast<QueryThread>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "NtQueryInformationThread")));
  constexpr int kWin32StartAddress = 9;
  void* start = nullptr;
  if (query == nullptr || query(thread, kWin32StartAddress, &start, sizeof start, nullptr) != 0) {
    return 0;
  }
  return reinterpret_cast<uintptr_t>(start);
}

}  // namespace

int ListProcessThreads(ThreadEntry* out, int capacity) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD self = ::GetCurrentProcessId();
  int count = 0;
  THREADENTRY32 e;
  e.dwSize = sizeof e;
  for (BOOL more = ::Thread32First(snapshot, &e); more; more = ::Thread32Next(snapshot, &e)) {
    if (e.th32OwnerProcessID != self) continue;
    // A thread of the process itself that cannot be opened has ended.
    HANDLE thread = ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, e.th32ThreadID);
    if (thread == nullptr) continue;
    DWORD exitCode = STILL_ACTIVE;
    if (!::GetExitCodeThread(thread, &exitCode)) exitCode = STILL_ACTIVE;
    const uintptr_t start = threadStartAddress(thread);
    ::CloseHandle(thread);
    if (exitCode != STILL_ACTIVE) continue;
    if (count < capacity) out[count] = ThreadEntry{e.th32ThreadID, start, {}};
    count++;
  }
  ::CloseHandle(snapshot);
  return count;
}

bool TerminateProcess(Handle process, uint32_t code) {
  return ::TerminateProcess(process, code) != 0;
}

uint32_t GetFullPathNameA(const char* path, uint32_t size, char* buf, char** filePart) {
  return ::GetFullPathNameA(path, size, buf, filePart);
}

}  // namespace ks::plat

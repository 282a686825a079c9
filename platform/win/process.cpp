// Programs on Windows: the system's own CreateProcessA and WaitForSingleObject.
#include <windows.h>

#include <cstring>

#include "platform/platform.h"

namespace ks::plat {

// CreateProcessA may write into the command line, so it gets a copy of its own.
bool CreateProcessA(const char* cmdLine, bool hideWindow, ProcessInformation* pi) {
  if (pi != nullptr) *pi = ProcessInformation{};
  if (cmdLine == nullptr || pi == nullptr) return false;
  size_t n = strlen(cmdLine);
  HANDLE heap = ::GetProcessHeap();
  auto* line = static_cast<char*>(::HeapAlloc(heap, 0, n + 1));
  if (line == nullptr) return false;
  memcpy(line, cmdLine, n + 1);

  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  DWORD flags = 0;
  if (hideWindow) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    flags = CREATE_NO_WINDOW;  // a console tool gets no console window either
  }
  PROCESS_INFORMATION info;
  memset(&info, 0, sizeof info);
  BOOL ok =
      ::CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, flags, nullptr, nullptr, &si, &info);
  ::HeapFree(heap, 0, line);
  if (!ok) return false;
  pi->hProcess = info.hProcess;
  pi->hThread = info.hThread;
  pi->dwProcessId = info.dwProcessId;
  pi->dwThreadId = info.dwThreadId;
  return true;
}

uint32_t WaitForSingleObject(Handle h, uint32_t milliseconds) {
  return ::WaitForSingleObject(h, milliseconds);
}

const char* GetCommandLineA() {
  return ::GetCommandLineA();
}

}  // namespace ks::plat

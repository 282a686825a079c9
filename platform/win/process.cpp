// Programs on Windows: the system's own CreateProcessA and WaitForSingleObject, the
// program itself run again with its output through a pipe, and the process's threads.
#include <windows.h>
// tlhelp32.h after windows.h, which it needs.
#include <tlhelp32.h>

#include <cstring>
#include <string>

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

namespace {

// One argument of a command line as CommandLineToArgvW splits it back: quoted when it is
// empty or holds a blank or a quote; backslashes doubled where a quote follows them.
void appendArgument(std::wstring* line, const std::wstring& arg) {
  if (!line->empty()) line->push_back(L' ');
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line->append(arg);
    return;
  }
  line->push_back(L'"');
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      slashes++;
      continue;
    }
    line->append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    line->push_back(c);
  }
  line->append(slashes * 2, L'\\');
  line->push_back(L'"');
}

std::wstring wide(const char* utf8) {
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

bool RunSelf(const char* const* args, int argCount, OutputSink sink, void* context,
             uint32_t* exitCode) {
  wchar_t self[MAX_PATH * 4];
  const DWORD n = ::GetModuleFileNameW(nullptr, self, sizeof self / sizeof self[0]);
  if (n == 0 || n >= sizeof self / sizeof self[0]) return false;
  std::wstring line;
  appendArgument(&line, self);
  for (int i = 0; i < argCount; i++) appendArgument(&line, wide(args[i]));

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inherit, 0)) return false;
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nullptr;
  si.hStdOutput = write;
  si.hStdError = write;
  PROCESS_INFORMATION info;
  memset(&info, 0, sizeof info);
  const BOOL started =
      ::CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &info);
  ::CloseHandle(write);
  if (!started) {
    ::CloseHandle(read);
    return false;
  }
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(read, buf, sizeof buf, &got, nullptr) && got > 0) {
    if (sink != nullptr) sink(context, buf, got);
  }
  ::CloseHandle(read);
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  if (exitCode != nullptr) *exitCode = code;
  return true;
}

uint32_t WaitForSingleObject(Handle h, uint32_t milliseconds) {
  return ::WaitForSingleObject(h, milliseconds);
}

const char* GetCommandLineA() {
  return ::GetCommandLineA();
}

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

}  // namespace ks::plat

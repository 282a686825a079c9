// Modules and folders on Windows: the system's module and folder functions.
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace ks::plat {
namespace {

// Loads modules and looks up their functions, keeping the text of the latest failure per thread.
// LoadLibraryA, GetProcAddress and FreeLibrary fill this buffer through noteLoadError, and
// LastLoadError returns the buffer itself. Success does not clear it, so the text is meaningful
// only after a failure and until the next one on the same thread.
thread_local char lastLoadError[512];

void noteLoadError() {
  // Must come first: a later system call may replace the thread's error code.
  DWORD code = GetLastError();
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, lastLoadError, sizeof lastLoadError, nullptr);
  while (n > 0 && (lastLoadError[n - 1] == '\r' || lastLoadError[n - 1] == '\n')) n--;
  if (n == 0)
    snprintf(lastLoadError, sizeof lastLoadError, "error %lu", static_cast<unsigned long>(code));
  else
    lastLoadError[n] = 0;
}

}  // namespace

uint32_t GetModuleFileNameA(Handle module, char* buf, uint32_t size) {
  if (buf == nullptr || size == 0) return 0;
  DWORD n = ::GetModuleFileNameA(static_cast<HMODULE>(module), buf, size);
  if (n >= size) buf[size - 1] = 0;  // older systems leave a truncated path unterminated
  // A result equal to size means the path was cut to size - 1 characters; 0 means failure.
  return n;
}

bool SetCurrentDirectoryA(const char* path) {
  return ::SetCurrentDirectoryA(path) != FALSE;
}

Handle LoadLibraryA(const char* path) {
  HMODULE h = ::LoadLibraryA(path);
  if (h == nullptr) noteLoadError();
  return h;
}

void* GetProcAddress(Handle module, const char* name) {
  FARPROC p = ::GetProcAddress(static_cast<HMODULE>(module), name);
  if (p == nullptr) noteLoadError();
  return reinterpret_cast<void*>(p);
}

bool FreeLibrary(Handle module) {
  if (::FreeLibrary(static_cast<HMODULE>(module))) return true;
  noteLoadError();
  return false;
}

const char* LastLoadError() {
  return lastLoadError;
}

}  // namespace ks::plat

// The user interface on Windows: the system message box, and ending the process.
#include <windows.h>

#include "platform/platform.h"

namespace ks::plat {

int MessageBoxA(Handle owner, const char* text, const char* caption, uint32_t type) {
  return ::MessageBoxA(static_cast<HWND>(owner), text, caption, type);
}

void ExitProcess(uint32_t code) {
  ::ExitProcess(code);
}

}  // namespace ks::plat

// The user interface on POSIX: a message box is a delimited block on standard error, and
// ending the process flushes stdio first so a report written just before is not lost.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace ks::plat {

namespace {

// The box's texts are code page 936, the terminal's are UTF-8; unconvertible text as is.
std::string forTerminal(const char* s) {
  if (s == nullptr) return std::string();
  int units = MultiByteToWideChar(kCodePageGbk, 0, s, -1, nullptr, 0);
  if (units <= 0) return s;
  std::u16string wide(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(kCodePageGbk, 0, s, -1, wide.data(), units);
  int bytes =
      WideCharToMultiByte(kCodePageUtf8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return s;
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(kCodePageUtf8, 0, wide.data(), units, out.data(), bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes) - 1);  // without the NUL
  return out;
}

}  // namespace

// Texts are converted from code page 936 to UTF-8 for the terminal.
int MessageBoxA(Handle, const char* text, const char* caption, uint32_t) {
  fflush(stdout);
  fprintf(stderr, "==== message box: %s ====\n%s\n==== end of message box ====\n",
          forTerminal(caption != nullptr ? caption : "Error").c_str(), forTerminal(text).c_str());
  fflush(stderr);
  return 1;  // IDOK
}

void ExitProcess(uint32_t code) {
  fflush(nullptr);
  _exit(static_cast<int>(code & 0xFF));
}

}  // namespace ks::plat

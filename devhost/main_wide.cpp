// kestrune-host on Windows: the arguments come as UTF-16 (wmain), so texts outside the
// ANSI code page survive; they are handed on as UTF-8 like the Linux build's argv.
#include <string>
#include <vector>

#include "devhost/devhost.h"
#include "devhost/text_convert.h"
#include "platform/platform.h"

int wmain(int argc, wchar_t** argv) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 arguments");
  ks::plat::PrepareStandardOutput();
  std::vector<std::string> args;
  for (int i = 0; i < argc; i++) {
    args.push_back(ks::devhost::utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  return ks::devhost::devhostMain(argc, pointers.data());
}

// kestrune-host on Windows: the arguments come as UTF-16 (wmain), so texts outside the
// ANSI code page survive; they are handed on as UTF-8 like the Linux build's argv.
#include <string>
#include <vector>

#include "devhost/devhost.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

std::string toUtf8(const wchar_t* arg) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 arguments");
  const auto* s = reinterpret_cast<const char16_t*>(arg);
  int n = plat::WideCharToMultiByte(plat::kCodePageUtf8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  plat::WideCharToMultiByte(plat::kCodePageUtf8, 0, s, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

int run(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; i++) args.push_back(toUtf8(argv[i]));
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  return devhostMain(argc, pointers.data());
}

}  // namespace devhost

}  // namespace ks

int wmain(int argc, wchar_t** argv) {
  ks::plat::PrepareStandardOutput();
  return ks::devhost::run(argc, argv);
}

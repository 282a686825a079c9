// A program that hits a fatal error in the way its first argument names, for the error
// report tests. The message box is replaced by one that prints what it would show (as
// UTF-8, CR and LF written as \r and \n) so the test reads it without a window; mode
// "platform" keeps the system's message box.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "base/error_report.h"
#include "base/text.h"
#include "host/manifest.h"
#include "platform/platform.h"

namespace ks {

namespace {

int gBoxes = 0;
void (*gOnFirstBox)() = nullptr;

std::string utf8(const char* gbk) {
  int n = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, gbk, -1, nullptr, 0);
  std::u16string wide(static_cast<size_t>(n), u'\0');
  plat::MultiByteToWideChar(plat::kCodePageGbk, 0, gbk, -1, wide.data(), n);
  int m = plat::WideCharToMultiByte(plat::kCodePageUtf8, 0, wide.c_str(), -1, nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(m), '\0');
  plat::WideCharToMultiByte(plat::kCodePageUtf8, 0, wide.c_str(), -1, out.data(), m, nullptr,
                            nullptr);
  out.resize(strlen(out.c_str()));
  std::string escaped;
  for (char c : out) {
    if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

int printingBox(plat::Handle owner, const char* text, const char* caption, uint32_t type) {
  ++gBoxes;
  printf("box %d owner=%s style=0x%x\ntitle=[%s]\nbody=[%s]\n", gBoxes, owner ? "set" : "none",
         static_cast<unsigned>(type), utf8(caption).c_str(), utf8(text).c_str());
  fflush(stdout);
  if (gBoxes == 1 && gOnFirstBox) gOnFirstBox();
  return 1;
}

// Names the plug-in as the init handshake does; SetName installs the report.
void nameThePlugin(const char* name) {
  PluginManifest* manifest = createPluginManifest();
  char* text = textCopy(name);
  manifest->SetName(&text);
  textFree(text);
  manifest->Destroy();
}

}  // namespace

int run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode != "platform") setErrorReportMessageBox(printingBox);
  if (mode == "report" || mode == "platform") {
    nameThePlugin("Kestrune");
    fatalError(1, "abc");
  } else if (mode == "null-text") {
    nameThePlugin("Kestrune");
    fatalError(-5, nullptr);
  } else if (mode == "reinstall") {
    nameThePlugin("Old");
    nameThePlugin("Kestrune");
    fatalError(1, "abc");
  } else if (mode == "out-of-memory") {
    nameThePlugin("Kestrune");
    fatalOutOfMemory(3000000000u);
  } else if (mode == "heap-exhausted") {
    // A plug-in allocation that the heap cannot serve.
    nameThePlugin("Kestrune");
    heapAllocZero(0xFFFFFF00u);
  } else if (mode == "before-install") {
    fatalError(7, "early");
  } else if (mode == "inside-report") {
    nameThePlugin("Kestrune");
    gOnFirstBox = [] { fatalError(2, "inner"); };
    fatalError(1, "abc");
  } else if (mode == "other-thread") {
    nameThePlugin("Kestrune");
    gOnFirstBox = [] { std::thread([] { fatalError(3, "other"); }).join(); };
    fatalError(1, "abc");
  }
  printf("no fatal error for mode '%s'\n", mode.c_str());
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

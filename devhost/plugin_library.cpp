#include "devhost/plugin_library.h"

#include <cstdio>
#include <cstring>

#include "base/gbk_literal.h"
#include "devhost/pe_imports.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

PluginLibrary::~PluginLibrary() {
  unload();
}

namespace {

// A path without a folder names the file in the current folder (the system's library search
// would look elsewhere first, or, on Linux, nowhere else).
std::string withFolder(const std::string& path) {
  // A colon counts too, so a path such as C:x.dll stays as it is, while x.dll becomes .\x.dll.
  if (path.find_first_of("/\\:") != std::string::npos) return path;
  return ".\\" + path;
}

// The system's reason with an unfilled insert ("%1") given the file's name.
std::string systemReason(const std::string& path) {
  const char* why = plat::LastLoadError();
  std::string reason = why != nullptr ? why : "";
  for (size_t at; (at = reason.find("%1")) != std::string::npos;) reason.replace(at, 2, path);
  return reason;
}

// What the file's own bytes say about why it did not load, or "" when they say nothing.
std::string diagnose(const std::string& path) {
  size_t size = 0;
  unsigned char* bytes = plat::ReadWholeFile(path.c_str(), &size);
  if (bytes == nullptr) return "it cannot be read";
  // The literal is in two pieces because E is a hex digit and would otherwise be taken into the
  // \x7f escape.
  const bool elf = size >= 4 && memcmp(bytes,
                                       "\x7f"
                                       "ELF",
                                       4) == 0;
  const PeImage image = readPeImage(bytes, size);
  plat::HeapFree(plat::GetProcessHeap(), 0, bytes);
  if (elf) {
    return plat::kWindowsBuild
               ? "it is a Linux shared object; the Windows build loads Kestrune.dll (the win32 "
                 "build's)"
               : "";
  }
  if (!image.isPe) return "it is not a library (neither a Windows DLL nor a Linux shared object)";
  if (!plat::kWindowsBuild) {
    return "it is a Windows DLL; the Linux build loads Kestrune.so (the linux32 build's)";
  }
  if (!image.isDll) return "it is a program, not a library";
  if (image.machine != kMachineI386) {
    char m[8];
    snprintf(m, sizeof m, "%04x", image.machine);
    return std::string("it is not a 32-bit x86 library (machine 0x") + m +
           "); the host loads 32-bit plug-ins";
  }
  std::string missing;
  for (const std::string& dll : image.imports) {
    // Each import is loaded on trial and released at once. A library that is present but lacks a
    // dependency of its own fails here as well.
    plat::Handle h = plat::LoadLibraryA(dll.c_str());
    if (h != nullptr) {
      plat::FreeLibrary(h);
      continue;
    }
    missing += (missing.empty() ? "" : ", ") + dll;
  }
  if (missing.empty()) return "";
  return "it needs " + missing +
         ", which cannot be found or loaded (put it next to kestrune-host.exe or in a folder "
         "on PATH)";
}

// The typed view of the exports at their addresses, in the list's order.
PluginExports typedExports(const void* const (&at)[kExportCount]) {
  return PluginExports{
#define KS_EXPORT_AT(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  reinterpret_cast<Fn*>(const_cast<void*>(at[exportIndex(ExportId::Id)])),
      KS_PLUGIN_EXPORTS(KS_EXPORT_AT)
#undef KS_EXPORT_AT
  };
}

}  // namespace

bool PluginLibrary::load(const std::string& given, std::string* error) {
  unload();
  failure_ = LoadFailure::kNone;
  const std::string path = withFolder(given);
  if (!plat::FileExists(path.c_str())) {
    *error = "plug-in library not found: " + given + " (check the path and the file name)";
    failure_ = LoadFailure::kMissing;
    return false;
  }
  if (plat::IsDirectory(path.c_str())) {
    *error = "cannot load the plug-in library " + given +
             ": it is a folder; name the library file inside it (Kestrune.dll, or Kestrune.so "
             "in the Linux build)";
    failure_ = LoadFailure::kCannotLoad;
    return false;
  }
  module_ = plat::LoadLibraryA(path.c_str());
  if (module_ == nullptr) {
    std::string reason = systemReason(given);
    std::string known = diagnose(path);
    *error = "cannot load the plug-in library " + given + ": " +
             (known.empty() ? reason : known + (reason.empty() ? "" : " (" + reason + ")"));
    failure_ = LoadFailure::kCannotLoad;
    return false;
  }
  std::string missing;
  for (const ExportInfo& e : kExports) {
    const void* f = plat::GetProcAddress(module_, e.hostName);
    addresses_[exportIndex(e.id)] = f;
    if (f == nullptr) missing += (missing.empty() ? "" : ", ") + gbkToUtf8(e.hostName);
  }
  exports_ = typedExports(addresses_);
  if (!missing.empty()) {
    *error = "not a Kestrune plug-in: " + given + " lacks the exports " + missing +
             " (a plug-in exports all twelve)";
    unload();
    failure_ = LoadFailure::kNotAPlugin;
    return false;
  }
  return true;
}

void PluginLibrary::unload() {
  if (module_ != nullptr) plat::FreeLibrary(module_);
  module_ = nullptr;
  exports_ = PluginExports();
  for (const void*& f : addresses_) f = nullptr;
}

const ExportInfo* PluginLibrary::exportAt(int32_t address) const {
  for (const ExportInfo& e : kExports) {
    const void* f = addresses_[exportIndex(e.id)];
    if (f != nullptr && static_cast<int32_t>(reinterpret_cast<uintptr_t>(f)) == address) return &e;
  }
  return nullptr;
}

}  // namespace devhost

}  // namespace ks

// The plug-in library loaded with dlopen alone, for kestrune-load-alone: the program a host
// on Linux is, linked with neither our platform layer nor ICU (the development host's loader,
// which kestrune-load uses, comes with both, and they keep ICU loaded for the whole process).
#include <dlfcn.h>
#include <unistd.h>

#include "devhost/plugin_library.h"

namespace ks::devhost {

PluginLibrary::~PluginLibrary() {
  unload();
}

bool PluginLibrary::load(const std::string& path, std::string* error) {
  unload();
  if (access(path.c_str(), F_OK) != 0) {
    *error = "plug-in library not found: " + path;
    failure_ = LoadFailure::kMissing;
    return false;
  }
  module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module_ == nullptr) {
    const char* why = dlerror();
    *error = "cannot load the plug-in library " + path + ": " + (why ? why : "");
    failure_ = LoadFailure::kCannotLoad;
    return false;
  }
  std::string missing;
  auto find = [&](ExportId id, const char* name, auto& member) {
    void* f = dlsym(module_, name);
    addresses_[exportIndex(id)] = f;
    member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(f);
    if (member == nullptr) missing += std::string(missing.empty() ? "" : ", ") + name;
  };
#define KS_FIND_EXPORT(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  find(ExportId::Id, hostName, exports_.member);
  KS_PLUGIN_EXPORTS(KS_FIND_EXPORT)
#undef KS_FIND_EXPORT
  if (!missing.empty()) {
    *error = "not a Kestrune plug-in: " + path + " lacks the exports " + missing;
    unload();
    failure_ = LoadFailure::kNotAPlugin;
    return false;
  }
  failure_ = LoadFailure::kNone;
  return true;
}

void PluginLibrary::unload() {
  if (module_ != nullptr) dlclose(module_);
  module_ = nullptr;
  exports_ = PluginExports();
  for (const void*& f : addresses_) f = nullptr;
}

}  // namespace ks::devhost

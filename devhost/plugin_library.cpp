#include "devhost/plugin_library.h"

#include "base/gbk_literal.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

PluginLibrary::~PluginLibrary() {
  unload();
}

#define KS_EXPORT_LIST(X)                \
  X(KS_GBK("初始化"), initialize)        \
  X("_AppStart", appStart)               \
  X("_AppEnd", appEnd)                   \
  X("_AppUnload", appUnload)             \
  X("_ControlPanel", controlPanel)       \
  X("_OnPrivate", onPrivate)             \
  X("_OnGroup", onGroup)                 \
  X("_OnGuildPush", onGuildPush)         \
  X("_OnEvent", onEvent)                 \
  X("_OnPluginMessage", onPluginMessage) \
  X("_GetTicket", getTicket)             \
  X("_GetPhoneVefCode", getPhoneVefCode)

bool PluginLibrary::load(const std::string& path, std::string* error) {
  unload();
  if (!plat::FileExists(path.c_str())) {
    *error = "plug-in library not found: " + path;
    return false;
  }
  module_ = plat::LoadLibraryA(path.c_str());
  if (module_ == nullptr) {
    const char* why = plat::LastLoadError();
    *error =
        "cannot load the plug-in library " + path + (why && *why ? ": " : "") + (why ? why : "");
    return false;
  }
  std::string missing;
#define KS_FIND_EXPORT(name, member)                                                    \
  exports_.member =                                                                     \
      reinterpret_cast<decltype(exports_.member)>(plat::GetProcAddress(module_, name)); \
  if (exports_.member == nullptr) missing += (missing.empty() ? "" : ", ") + gbkToUtf8(name);
  KS_EXPORT_LIST(KS_FIND_EXPORT)
#undef KS_FIND_EXPORT
  if (!missing.empty()) {
    *error = "not a Kestrune plug-in: " + path + " lacks the exports " + missing;
    unload();
    return false;
  }
  return true;
}

void PluginLibrary::unload() {
  if (module_ != nullptr) plat::FreeLibrary(module_);
  module_ = nullptr;
  exports_ = PluginExports();
}

std::string PluginLibrary::exportAt(int32_t address) const {
  auto at = [address](const void* f) {
    return f != nullptr && static_cast<int32_t>(reinterpret_cast<uintptr_t>(f)) == address;
  };
#define KS_MATCH_EXPORT(name, member) \
  if (at(reinterpret_cast<const void*>(exports_.member))) return gbkToUtf8(name);
  KS_EXPORT_LIST(KS_MATCH_EXPORT)
#undef KS_MATCH_EXPORT
  return "";
}

}  // namespace devhost

}  // namespace ks

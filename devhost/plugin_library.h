// The plug-in as the development host sees it: the loaded library and its exports (the list
// of host/exports.h), called with the stdcall convention as the host calls them. One object per
// load; the library is freed when the object goes. Use from one thread.
#pragma once

#include <cstdint>
#include <string>

#include "host/exports.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

// The exports as routines of their own types, named as in the list of host/exports.h; null
// when not loaded.
struct PluginExports {
#define KS_EXPORT_MEMBER(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  Fn* member = nullptr;
  KS_PLUGIN_EXPORTS(KS_EXPORT_MEMBER)
#undef KS_EXPORT_MEMBER
};

// Why a load failed: the file is missing, it cannot be loaded (a folder, not a library, the
// wrong format, a dependency missing), or it lacks exports of a plug-in.
enum class LoadFailure { kNone, kMissing, kCannotLoad, kNotAPlugin };

class PluginLibrary {
 public:
  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary();

  // Loads the library at path and finds all twelve exports. A bare file name is the file in
  // the current folder. False with *error set (naming the file and what to do) and failure()
  // telling why when the file is missing or cannot be loaded, or when an export is missing
  // (then nothing stays loaded).
  bool load(const std::string& path, std::string* error);
  LoadFailure failure() const { return failure_; }
  bool loaded() const { return module_ != nullptr; }
  // Unloads the library (its unload clean-up runs); safe when nothing is loaded.
  void unload();

  const PluginExports& exports() const { return exports_; }
  // The address of the export id (null when nothing is loaded).
  const void* address(ExportId id) const { return addresses_[exportIndex(id)]; }
  // The export at address, or null when none of them is there.
  const ExportInfo* exportAt(int32_t address) const;

 private:
  plat::Handle module_ = nullptr;
  PluginExports exports_;
  const void* addresses_[kExportCount] = {};
  LoadFailure failure_ = LoadFailure::kNone;
};

}  // namespace devhost

}  // namespace ks

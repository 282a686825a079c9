// The plug-in as the development host sees it: the loaded library and its twelve exports,
// called with the stdcall convention as the host calls them. One object per load; the
// library is freed when the object goes. Use from one thread.
#pragma once

#include <cstdint>
#include <string>

#include "host/records.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

using InitializeFn = const char*(KS_STDCALL*)(const char* apiTable, const char* pluginKey);
using NoArgumentFn = int32_t(KS_STDCALL*)();
using RecordFn = int32_t(KS_STDCALL*)(const void* record);
using PluginMessageFn = const char*(KS_STDCALL*)(const void* record);
using TicketFn = const char*(KS_STDCALL*)(uint32_t, uint32_t, const char* text);

struct PluginExports {
  InitializeFn initialize = nullptr;  // 初始化
  NoArgumentFn appStart = nullptr;
  NoArgumentFn appEnd = nullptr;
  NoArgumentFn appUnload = nullptr;
  NoArgumentFn controlPanel = nullptr;
  RecordFn onPrivate = nullptr;
  RecordFn onGroup = nullptr;
  RecordFn onGuildPush = nullptr;
  RecordFn onEvent = nullptr;
  PluginMessageFn onPluginMessage = nullptr;
  TicketFn getTicket = nullptr;
  TicketFn getPhoneVefCode = nullptr;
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
  // Unloads the library (its unload clean-up runs); safe when nothing is loaded.
  void unload();

  const PluginExports& exports() const { return exports_; }
  // Name of the export at address (UTF-8), or "" when none of the twelve is there.
  std::string exportAt(int32_t address) const;

 private:
  plat::Handle module_ = nullptr;
  PluginExports exports_;
  LoadFailure failure_ = LoadFailure::kNone;
};

}  // namespace devhost

}  // namespace ks

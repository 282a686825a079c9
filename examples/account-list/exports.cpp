// The example plug-in's twelve exports. They are Kestrune's own (plugin/exports.cpp) with
// two changes: the manifest names this plug-in, and the group export offers the account
// list command next to the status command. Load, unload, the handshake, the kept texts and
// the other handlers are Kestrune's, reused from its libraries.
#include <cstdint>

#include "examples/account-list/account_list.h"
#include "platform/platform.h"
#include "plugin/handlers.h"
#include "plugin/lifecycle.h"
#include "status/status_command.h"

KS_EXPORT const char* KS_STDCALL ExampleInitialize(const char* apiTableText,
                                                   const char* pluginKeyText) noexcept
    KS_EXPORT_NAME("\xB3\xF5\xCA\xBC\xBB\xAF");  // 初始化 in GBK
KS_EXPORT int32_t KS_STDCALL _AppStart() noexcept;
KS_EXPORT int32_t KS_STDCALL _AppEnd() noexcept;
KS_EXPORT int32_t KS_STDCALL _AppUnload() noexcept;
KS_EXPORT int32_t KS_STDCALL _ControlPanel() noexcept;
KS_EXPORT int32_t KS_STDCALL _OnPrivate(const ks::PrivateMessageRecord* record) noexcept;
KS_EXPORT int32_t KS_STDCALL _OnGroup(const ks::GroupMessageRecord* record) noexcept;
KS_EXPORT int32_t KS_STDCALL _OnGuildPush(const ks::GuildMessageRecord* record) noexcept;
KS_EXPORT int32_t KS_STDCALL _OnEvent(const ks::EventRecord* record) noexcept;
KS_EXPORT const char* KS_STDCALL _OnPluginMessage(const ks::PluginMessageRecord* record) noexcept;
KS_EXPORT const char* KS_STDCALL _GetTicket(uint32_t, uint32_t, const char* text) noexcept;
KS_EXPORT const char* KS_STDCALL _GetPhoneVefCode(uint32_t, uint32_t, const char* text) noexcept;

namespace {

// What the manifest says about this plug-in.
const ks::PluginIdentity kIdentity = {
    "KestruneAccounts", "The Kestrune developers",
    "Kestrune example: the status command and the account list command.", "1.0"};

template <class F>
int32_t address(F* f) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(f));
}

}  // namespace

KS_LIBRARY_LIFECYCLE(ks::pluginLoad, ks::pluginUnload)

const char* KS_STDCALL ExampleInitialize(const char* apiTableText,
                                         const char* pluginKeyText) noexcept {
  const ks::EntryPoints entries = {
      address(&_AppStart),  address(&_AppEnd),  address(&_AppUnload),   address(&_ControlPanel),
      address(&_OnPrivate), address(&_OnGroup), address(&_OnGuildPush), address(&_OnEvent)};
  return ks::pluginInitialize(apiTableText, pluginKeyText, entries, kIdentity);
}

// Each group message goes to both commands; each makes its own copy of the record and
// answers only its own text.
int32_t KS_STDCALL _OnGroup(const ks::GroupMessageRecord* record) noexcept {
  if (record == nullptr) return 0;
  ks::handleGroupMessage(record);  // the status command, "Kestrune"
  ks::handleAccountList(record);   // this plug-in's command, "账号列表"
  return 0;
}

int32_t KS_STDCALL _AppStart() noexcept {
  return ks::pluginStart();
}
int32_t KS_STDCALL _AppEnd() noexcept {
  return 0;
}
int32_t KS_STDCALL _AppUnload() noexcept {
  return 0;
}
int32_t KS_STDCALL _ControlPanel() noexcept {
  return 0;
}
int32_t KS_STDCALL _OnPrivate(const ks::PrivateMessageRecord* record) noexcept {
  return record ? ks::handlePrivateMessage(record) : 0;
}
int32_t KS_STDCALL _OnGuildPush(const ks::GuildMessageRecord* record) noexcept {
  return record ? ks::handleGuildMessage(record) : 0;
}
int32_t KS_STDCALL _OnEvent(const ks::EventRecord* record) noexcept {
  return record ? ks::handleEvent(record) : 0;
}
const char* KS_STDCALL _OnPluginMessage(const ks::PluginMessageRecord* record) noexcept {
  return ks::pluginMessageReply(record);
}
const char* KS_STDCALL _GetTicket(uint32_t, uint32_t, const char* text) noexcept {
  return ks::ticketReply(text);
}
const char* KS_STDCALL _GetPhoneVefCode(uint32_t, uint32_t, const char* text) noexcept {
  return ks::phoneCodeReply(text);
}

// The twelve exports the host calls, the same for every plug-in. Each converts its
// arguments, calls the plug-in function behind it (the handlers of ks::thisPlugin, or
// Kestrune's where one is left out) and hands the result back; nothing here reports an
// error, and nothing unwinds into the host (noexcept: an escaping exception would end the
// process instead). The load and unload routines are attached to the library here as well.
// Linked into each plug-in library as an object of its own, so its exports are the
// library's. Their names, types and manifest entries are the list in host/exports.h; the
// names and ordinals of the Windows build come from cmake/KestruneExports.cmake.
#include "host/exports.h"

#include <cstdint>

#include "platform/platform.h"
#include "plugin/handlers.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"

// One declaration per row of the list, under the name the host looks up.
#define KS_DECLARE_EXPORT(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  KS_EXPORT ks::ExportFn<ks::ExportId::Id> symbol label;
KS_PLUGIN_EXPORTS(KS_DECLARE_EXPORT)
#undef KS_DECLARE_EXPORT

namespace {

template <class F>
int32_t address(F* f) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(f));
}

// A null record is not read; the export answers 0 as for every event. Without a handler of
// the plug-in's own the record goes to Kestrune's.
template <class Record>
int32_t deliver(int32_t (*handler)(const Record*), int32_t (*fallback)(const Record*),
                const Record* record) {
  if (record == nullptr) return 0;
  return handler != nullptr ? handler(record) : fallback(record);
}

}  // namespace

KS_LIBRARY_LIFECYCLE(ks::pluginLoad, ks::pluginUnload)

const char* KS_STDCALL KestruneInitialize(const char* apiTableText,
                                          const char* pluginKeyText) noexcept {
  const ks::EntryPoints entries = {{
#define KS_EXPORT_ADDRESS(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  address(&symbol),
      KS_PLUGIN_EXPORTS(KS_EXPORT_ADDRESS)
#undef KS_EXPORT_ADDRESS
  }};
  return ks::pluginInitialize(apiTableText, pluginKeyText, entries, ks::thisPlugin.identity);
}

int32_t KS_STDCALL _AppStart() noexcept {
  return ks::pluginStart();
}
int32_t KS_STDCALL _AppEnd() noexcept {
  return ks::pluginStop();
}
int32_t KS_STDCALL _AppUnload() noexcept {
  return ks::pluginUnloading();
}
int32_t KS_STDCALL _ControlPanel() noexcept {
  return 0;
}

int32_t KS_STDCALL _OnPrivate(const ks::PrivateMessageRecord* record) noexcept {
  return deliver(ks::thisPlugin.handlers.privateMessage, &ks::defaultPrivateHandler, record);
}
int32_t KS_STDCALL _OnGroup(const ks::GroupMessageRecord* record) noexcept {
  return deliver(ks::thisPlugin.handlers.group, &ks::defaultGroupHandler, record);
}
int32_t KS_STDCALL _OnGuildPush(const ks::GuildMessageRecord* record) noexcept {
  return deliver(ks::thisPlugin.handlers.guild, &ks::defaultGuildHandler, record);
}
int32_t KS_STDCALL _OnEvent(const ks::EventRecord* record) noexcept {
  return deliver(ks::thisPlugin.handlers.event, &ks::defaultEventHandler, record);
}

const char* KS_STDCALL _OnPluginMessage(const ks::PluginMessageRecord* record) noexcept {
  return ks::pluginMessageReply(record, ks::thisPlugin.handlers.pluginMessage);
}

// The first two words (an 8-byte value) are not read.
const char* KS_STDCALL _GetTicket(uint32_t, uint32_t, const char* text) noexcept {
  return ks::ticketReply(text);
}
const char* KS_STDCALL _GetPhoneVefCode(uint32_t, uint32_t, const char* text) noexcept {
  return ks::phoneCodeReply(text);
}

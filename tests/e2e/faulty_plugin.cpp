// A deliberately faulty plug-in for the development host's own tests: its manifest is
// complete, but a group message "crash" makes _OnGroup write through a bad pointer, and a
// private message asks the host for a nickname (取昵称_从缓存), which the host answers only
// when a stub is set up for it.
#include <cstdint>
#include <cstring>

#include "api/host_api.h"
#include "host/records.h"
#include "platform/platform.h"

KS_EXPORT const char* KS_STDCALL FaultyInitialize(const char* apiTableText,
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

// The manifest: every entry address 0, so the host calls the exports themselves.
const char kManifest[] =
    "{\"appname\":\"Faulty\",\"author\":\"tests\",\"describe\":\"crashes on request\","
    "\"appv\":\"1\",\"sdkv\":\"1\",\"getticketaddres\":0,\"getvefcodeaddres\":0,"
    "\"useproaddres\":0,\"banproaddres\":0,\"unitproaddres\":0,\"setproaddres\":0,"
    "\"friendmsaddres\":0,\"groupmsaddres\":0,\"ChannelFunc\":0,\"eventmsaddres\":0,"
    "\"PmDealFunc\":0,\"data\":{\"needapilist\":{}}}";

// An address no process maps; volatile so the write is not optimised away.
int* volatile gBadPointer = reinterpret_cast<int*>(16);

}  // namespace

// The host API object and its texts go with the library.
KS_LIBRARY_LIFECYCLE(ks::createHostApi, ks::destroyHostApi)

const char* KS_STDCALL FaultyInitialize(const char* apiTableText,
                                        const char* pluginKeyText) noexcept {
  ks::hostApi().SetKeyAndTable(pluginKeyText, apiTableText);
  return kManifest;
}

int32_t KS_STDCALL _AppStart() noexcept {
  return 0;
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
  ks::HeapText nickname = ks::hostApi().取昵称_从缓存("10001");
  return record != nullptr && nickname.get() != nullptr && *nickname.get() != 0 ? 1 : 0;
}

int32_t KS_STDCALL _OnGroup(const ks::GroupMessageRecord* record) noexcept {
  if (record != nullptr && record->messageText != nullptr &&
      strcmp(record->messageText, "crash") == 0) {
    *gBadPointer = 1;
  }
  return 0;
}

int32_t KS_STDCALL _OnGuildPush(const ks::GuildMessageRecord*) noexcept {
  return 0;
}
int32_t KS_STDCALL _OnEvent(const ks::EventRecord*) noexcept {
  return 0;
}
const char* KS_STDCALL _OnPluginMessage(const ks::PluginMessageRecord*) noexcept {
  return "";
}
const char* KS_STDCALL _GetTicket(uint32_t, uint32_t, const char*) noexcept {
  return "";
}
const char* KS_STDCALL _GetPhoneVefCode(uint32_t, uint32_t, const char*) noexcept {
  return "";
}

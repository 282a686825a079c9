#include "plugin/lifecycle.h"

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/host_folder.h"
#include "base/text.h"
#include "host/manifest.h"
#include "json/engine/json_heap.h"
#include "platform/platform.h"
#include "plugin/handlers.h"

namespace ks {

namespace {

// Build settings: the author and the description shown in the manifest. They arrive as
// string literals, so a \r\n written in the description setting is a real CR LF here.
constexpr auto& kAuthorSetting = KS_GBK(KS_AUTHOR_TEXT);
constexpr auto& kDescriptionSetting = KS_GBK(KS_DESCRIPTION_TEXT);

char* gPluginDataDir = nullptr;
const char* gLastManifest = nullptr;
const char* gLastTicketReply = nullptr;
const char* gLastPhoneCodeReply = nullptr;
const char* gLastPluginMessageReply = nullptr;

// Replaces a kept text: the new result is computed first, then the previous one freed.
const char* keep(const char*& slot, const char* fresh) {
  textFree(slot);
  slot = fresh;
  return fresh;
}

}  // namespace

const PluginIdentity& kestruneIdentity() {
  static const PluginIdentity identity = {"Kestrune", kAuthorSetting, kDescriptionSetting, "1.0"};
  return identity;
}

void pluginLoad() {
  {
    HeapText folder(ks::executableFolder());
    ks::setHostFolder(folder.get());
  }
  if (*ks::hostFolder()) plat::SetCurrentDirectoryA(ks::hostFolder());
  createHostApi();
  createJsonHeap();
}

void pluginUnload() {
  destroyHostApi();
  textFree(gPluginDataDir);
  gPluginDataDir = nullptr;
  keep(gLastManifest, nullptr);
  keep(gLastTicketReply, nullptr);
  keep(gLastPhoneCodeReply, nullptr);
  keep(gLastPluginMessageReply, nullptr);
  releasePluginName();
  destroyJsonHeap();
  // The folder stays the current directory; its text goes with the library.
  ks::setHostFolder(nullptr);
}

const char* pluginInitialize(const char* apiTableText, const char* pluginKeyText,
                             const EntryPoints& entries, const PluginIdentity& identity) {
  HeapText table(textCopy(apiTableText));
  HeapText key(textCopy(pluginKeyText));

  PluginManifest* m = createPluginManifest();
  hostApi().SetKeyAndTable(key.get(), table.get());
  char* name = textCopy(identity.name);
  m->SetName(&name);
  textFree(name);
  m->SetAuthor(&identity.author);
  m->SetDescription(&identity.description);
  m->SetVersion(&identity.version);
  m->SetEnableEntry(entries.appStart);
  m->SetDisableEntry(entries.appEnd);
  m->SetUnloadEntry(entries.appUnload);
  m->SetSettingsEntry(entries.controlPanel);
  m->SetPrivateEntry(entries.onPrivate);
  m->SetGroupEntry(entries.onGroup);
  m->SetGuildEntry(entries.onGuildPush);
  m->SetEventEntry(entries.onEvent);
  const char* single = KS_GBK("这是申请单个权限的例子");
  m->RequestPermission(1, &single);
  const int32_t pair[] = {52, 53};
  const char* several = KS_GBK("这是申请多个权限的例子");
  m->RequestPermissions(pair, 2, &several);
  const char* all = KS_GBK("这是申请所有权限的例子");
  m->RequestAllPermissions(&all);
  char* manifest = m->BuildManifest();
  m->Destroy();
  return keep(gLastManifest, manifest);
}

int32_t pluginStart() {
  char* dir = hostApi().取插件数据目录().release();
  textFree(gPluginDataDir);
  gPluginDataDir = dir;
  return 0;
}

const char* pluginMessageReply(const PluginMessageRecord* hostRecord) {
  if (hostRecord == nullptr) return nullptr;
  return keep(gLastPluginMessageReply, handlePluginMessage(hostRecord));
}

const char* ticketReply(const char* text) {
  textFree(textCopy(text));
  return keep(gLastTicketReply, kSharedEmptyText);
}

const char* phoneCodeReply(const char* text) {
  textFree(textCopy(text));
  return keep(gLastPhoneCodeReply, kSharedEmptyText);
}

const char* pluginDataDir() {
  return gPluginDataDir;
}

}  // namespace ks

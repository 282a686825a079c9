#include "plugin/lifecycle.h"

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/host_folder.h"
#include "base/kept_text.h"
#include "base/text.h"
#include "host/manifest.h"
#include "json/document.h"
#include "platform/platform.h"
#include "plugin/handlers.h"

namespace ks {

namespace {

// Build settings: the author and the description shown in the manifest. They arrive as
// string literals, so a \r\n written in the description setting is a real CR LF here.
constexpr auto& kAuthorSetting = KS_GBK(KS_AUTHOR_TEXT);
constexpr auto& kDescriptionSetting = KS_GBK(KS_DESCRIPTION_TEXT);

// The texts handed to the host, each kept until the next one or unload.
KeptText gPluginDataDir;
KeptText gLastManifest;
KeptText gLastTicketReply;
KeptText gLastPhoneCodeReply;
KeptText gLastPluginMessageReply;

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
  startJsonDocuments();
}

void pluginUnload() {
  destroyHostApi();
  gPluginDataDir.release();
  gLastManifest.release();
  gLastTicketReply.release();
  gLastPhoneCodeReply.release();
  gLastPluginMessageReply.release();
  releasePluginName();
  stopJsonDocuments();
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
  return gLastManifest.keep(manifest);
}

int32_t pluginStart() {
  gPluginDataDir.keep(hostApi().取插件数据目录().release());
  return 0;
}

const char* pluginMessageReply(const PluginMessageRecord* hostRecord) {
  if (hostRecord == nullptr) return nullptr;
  return gLastPluginMessageReply.keep(handlePluginMessage(hostRecord));
}

const char* ticketReply(const char* text) {
  textFree(textCopy(text));
  return gLastTicketReply.keep(kSharedEmptyText);
}

const char* phoneCodeReply(const char* text) {
  textFree(textCopy(text));
  return gLastPhoneCodeReply.keep(kSharedEmptyText);
}

const char* pluginDataDir() {
  return gPluginDataDir.get();
}

}  // namespace ks

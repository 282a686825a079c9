#include "plugin/lifecycle.h"

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/host_folder.h"
#include "base/kept_text.h"
#include "base/plugin_parts.h"
#include "base/text.h"
#include "host/manifest.h"
#include "host/permissions_by_name.h"
#include "json/document.h"
#include "platform/platform.h"
#include "plugin/handlers.h"

namespace ks {

namespace {

// The texts handed to the host, each kept until the next one or unload.
KeptText gPluginDataDir;
KeptText gLastManifest;
KeptText gLastTicketReply;
KeptText gLastPhoneCodeReply;
KeptText gLastPluginMessageReply;
// Whether _AppUnload has ended the kit's parts (base/plugin_parts.h) since the last start.
bool gPartsUnloaded = false;

// Kestrune asks for every permission: one alone, two together, then all of them, each with
// its reason; the three asked for twice keep the reason of the later request.
constexpr PermissionRequest kKestrunePermissions[] = {
    {permission::输出日志, KS_GBK("这是申请单个权限的例子")},
    {permission::设置位置共享, KS_GBK("这是申请多个权限的例子")},
    {permission::上报当前位置, KS_GBK("这是申请多个权限的例子")},
    {permission::kAll, KS_GBK("这是申请所有权限的例子")},
};

}  // namespace

const PluginIdentity& kestruneIdentity() {
  // The author and the description are build settings. They arrive as string literals, so a
  // \r\n written in the description setting is a real CR LF here.
  static const PluginIdentity identity = {"Kestrune", KS_GBK(KS_AUTHOR_TEXT),
                                          KS_GBK(KS_DESCRIPTION_TEXT), "1.0", kKestrunePermissions};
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
  // A host that unloads the library without _AppUnload still ends the parts first.
  if (!gPartsUnloaded) unloadPluginParts();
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
  char* name = textCopy(identity.name.bytes());
  m->SetName(&name);
  textFree(name);
  m->SetAuthor(&identity.author.bytes());
  m->SetDescription(&identity.description.bytes());
  m->SetVersion(&identity.version.bytes());
  for (const ExportInfo& e : kExports) {
    if (e.manifest == ManifestEntry::kAddress) setManifestEntry(m, e.id, entries[e.id]);
  }
  for (const PermissionRequest& request : identity.permissions) {
    if (request.function == permission::kAll) {
      m->RequestAllPermissions(&request.reason.bytes());
    } else {
      m->RequestPermission(request.function, &request.reason.bytes());
    }
  }
  char* manifest = m->BuildManifest();
  m->Destroy();
  return gLastManifest.keep(manifest);
}

int32_t pluginStart() {
  gPluginDataDir.keep(hostApi().取插件数据目录().release());
  gPartsUnloaded = false;
  startPluginParts(gPluginDataDir.get());
  return 0;
}

int32_t pluginStop() {
  stopPluginParts();
  return 0;
}

int32_t pluginUnloading() {
  gPartsUnloaded = true;
  unloadPluginParts();
  return 0;
}

const char* pluginMessageReply(const PluginMessageRecord* hostRecord,
                               PluginMessageHandler handler) {
  if (hostRecord == nullptr) return nullptr;
  if (handler == nullptr) handler = defaultPluginMessageHandler;
  return gLastPluginMessageReply.keep(handler(hostRecord));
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

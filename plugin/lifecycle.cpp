#include "plugin/lifecycle.h"

#include "api/host_api.h"
#include "base/code_page.h"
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

// The host's form of an identity text, made once for the manifest: a KS_GBK text as it is, a
// UTF-8 one converted (every character was checked where it was written). Null for a field
// left out.
template <IdentityField F>
HeapText hostForm(const IdentityText<F>& text) {
  if (!text.given()) return HeapText();
  if (text.hostForm()) return HeapText(textCopyN(text.bytes().data(), text.bytes().size()));
  const std::string gbk =
      toCodePage(plat::kCodePageGbk, fromCodePage(plat::kCodePageUtf8, text.bytes()));
  return HeapText(textCopyN(gbk.data(), gbk.size()));
}

}  // namespace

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
  if (!gPartsUnloaded) unloadPluginPartsInCleanUp();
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
  char* name = textCopy(hostForm(identity.name).raw());
  m->SetName(&name);
  textFree(name);
  const HeapText author = hostForm(identity.author);
  const HeapText description = hostForm(identity.description);
  const HeapText version = hostForm(identity.version);
  const char* const texts[] = {author.raw(), description.raw(), version.raw()};
  m->SetAuthor(&texts[0]);
  m->SetDescription(&texts[1]);
  m->SetVersion(&texts[2]);
  for (const ExportInfo& e : kExports) {
    if (e.manifest == ManifestEntry::kAddress) setManifestEntry(m, e.id, entries[e.id]);
  }
  for (const PermissionRequest& request : identity.permissions) {
    const HeapText reason = hostForm(request.reason);
    const char* const bytes = reason.raw();
    if (request.function == permission::kAll) {
      m->RequestAllPermissions(&bytes);
    } else {
      m->RequestPermission(request.function, &bytes);
    }
  }
  char* manifest = m->BuildManifest();
  m->Destroy();
  return gLastManifest.keep(manifest);
}

int32_t pluginStart(void (*start)()) {
  gPluginDataDir.keep(hostApi().取插件数据目录().release());
  gPartsUnloaded = false;
  startPluginParts(gPluginDataDir.get());
  if (start != nullptr) start();
  return 0;
}

int32_t pluginStop(void (*stop)()) {
  if (stop != nullptr) stop();
  stopPluginParts();
  return 0;
}

int32_t pluginUnloading(void (*unload)()) {
  if (unload != nullptr) unload();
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

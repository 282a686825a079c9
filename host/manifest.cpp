#include "host/manifest.h"

#include <cstring>
#include <new>
#include <string_view>

#include "base/error_report.h"
#include "base/gbk_text.h"
#include "host/permissions.h"

namespace {

constexpr int32_t kEntryCount = 11;
constexpr int32_t kTextCount = 3;

// Member names of the manifest: the three texts, then the eleven entry addresses.
constexpr const char* kKeyNames[kTextCount + kEntryCount] = {
    "author",        "appv",         "describe",      "getticketaddres", "getvefcodeaddres",
    "useproaddres",  "banproaddres", "unitproaddres", "setproaddres",    "friendmsaddres",
    "groupmsaddres", "ChannelFunc",  "eventmsaddres", "PmDealFunc"};

// Characters a plug-in name must not hold: those a file name cannot hold, then the
// apostrophe, then the line breaks.
constexpr char kNameStripChars[] = {'/', '\\', ':', '*', '?', '"', '<', '>', '|', '\'', '\r', '\n'};

const char* deref(const char* const* text) {
  return text != nullptr && *text ? *text : "";
}

[[noreturn]] void arrayIndexFault() {
  fatalError(
      1, "\xCA\xFD\xD7\xE9\xCF\xC2\xB1\xEA\xB3\xAC\xB3\xF6\xB7\xB6\xCE\xA7");  // 数组下标超出范围
}

char** newTextArray(int32_t count) {
  return static_cast<char**>(heapAllocZero(sizeof(char*) * static_cast<size_t>(count)));
}

void freeTextArray(char** texts, int32_t count) {
  if (texts == nullptr) return;
  for (int32_t i = 0; i < count; i++) textFree(texts[i]);
  heapFree(texts);
}

char** copyTextArray(char* const* texts, int32_t count) {
  char** copy = newTextArray(count);
  for (int32_t i = 0; i < count; i++) copy[i] = textCopy(texts[i]);
  return copy;
}

// Replaces *slot with a new text, freeing the old one.
void replaceText(char** slot, char* text) {
  textFree(*slot);
  *slot = text;
}

void setTextValue(PluginManifest* self, int32_t index, const char* const* text) {
  if (index < 1 || index > self->textCount) arrayIndexFault();
  replaceText(&self->textValues[index - 1], self->EscapeJsonText(text));
}

// Leading and trailing blanks of d removed: the ASCII space and the ideographic space A1 A1.
std::string_view trimBlanks(std::string_view d) {
  size_t begin = 0, end = 0, i = 0;
  bool seenOther = false;
  while (i < d.size()) {
    size_t len = ks::gbk::charLength(d.data(), i, d.size());
    bool blank = d[i] == ' ' || (len == 2 && d.substr(i, 2) == "\xA1\xA1");
    if (!blank) {
      if (!seenOther) begin = i;
      seenOther = true;
      end = i + len;
    }
    i += len;
  }
  return seenOther ? d.substr(begin, end - begin) : std::string_view();
}

// ---- the methods ------------------------------------------------------------

void KS_STDCALL manifestDestroy(PluginManifest* self) {
  if (self == nullptr) return;
  heapFree(self->entryAddresses);
  freeTextArray(self->keyNames, self->textCount + self->entryCount);
  freeTextArray(self->textValues, self->textCount);
  freeTextArray(self->permissionNames, self->permissionCount);
  self->requestBuffer.~TextBuilder();
  heapFree(self);
}

PluginManifest* allocateManifest();

PluginManifest* KS_STDCALL manifestCopy(const PluginManifest* self) {
  PluginManifest* copy = allocateManifest();
  copy->entryCount = self->entryCount;
  copy->entryAddresses =
      static_cast<int32_t*>(heapAllocZero(sizeof(int32_t) * static_cast<size_t>(self->entryCount)));
  memcpy(copy->entryAddresses, self->entryAddresses,
         sizeof(int32_t) * static_cast<size_t>(self->entryCount));
  copy->keyNames = copyTextArray(self->keyNames, self->textCount + self->entryCount);
  copy->textCount = self->textCount;
  copy->textValues = copyTextArray(self->textValues, self->textCount);
  copy->permissionCount = self->permissionCount;
  copy->permissionNames = copyTextArray(self->permissionNames, self->permissionCount);
  copy->requestBuffer.append(self->requestBuffer.view());
  return copy;
}

void KS_STDCALL manifestStripNameChars(PluginManifest*, char** text) {
  if (text == nullptr || *text == nullptr) return;
  char* s = *text;
  size_t n = strlen(s);
  // One pass per character, in the listed order; removing one never creates another.
  for (char strip : kNameStripChars) {
    size_t out = 0;
    for (size_t i = 0; i < n;) {
      size_t len = ks::gbk::charLength(s, i, n);
      if (!(len == 1 && s[i] == strip)) {
        memmove(s + out, s + i, len);
        out += len;
      }
      i += len;
    }
    n = out;
    s[n] = 0;
  }
}

char* KS_STDCALL manifestEscapeJsonText(PluginManifest*, const char* const* text) {
  TextBuilder out;
  out.appendJsonEscaped(deref(text));
  return out.take();
}

void KS_STDCALL manifestSetName(PluginManifest* self, char** text) {
  self->StripNameChars(text);
  setPluginName(text != nullptr ? *text : nullptr);
  installErrorReportHandler();
}

void KS_STDCALL manifestSetAuthor(PluginManifest* self, const char* const* text) {
  setTextValue(self, 1, text);
}
void KS_STDCALL manifestSetVersion(PluginManifest* self, const char* const* text) {
  setTextValue(self, 2, text);
}
void KS_STDCALL manifestSetDescription(PluginManifest* self, const char* const* text) {
  setTextValue(self, 3, text);
}

template <int32_t kEntry>
void KS_STDCALL manifestSetEntry(PluginManifest* self, int32_t address) {
  if (kEntry > self->entryCount) arrayIndexFault();
  self->entryAddresses[kEntry - 1] = address;
}

void KS_STDCALL manifestRequestPermission(PluginManifest* self, int32_t index,
                                          const char* const* reason) {
  if (index < 1 || index > self->permissionCount) return;
  HeapText escaped(self->EscapeJsonText(reason));
  std::string_view d = trimBlanks(escaped.view());
  if (d.empty()) return;
  self->requestBuffer.append('"')
      .append(self->permissionNames[index - 1])
      .append("\":{\"desc\":\"")
      .append(d)
      .append("\"},");
}

void KS_STDCALL manifestRequestPermissions(PluginManifest* self, const int32_t* indexes,
                                           int32_t count, const char* const* reason) {
  for (int32_t i = 0; indexes != nullptr && i < count; i++) {
    self->RequestPermission(indexes[i], reason);
  }
}

void KS_STDCALL manifestRequestAllPermissions(PluginManifest* self, const char* const* reason) {
  for (int32_t i = 1; i <= self->permissionCount; i++) self->RequestPermission(i, reason);
}

char* KS_STDCALL manifestBuildManifest(PluginManifest* self) {
  TextBuilder out;
  out.append("{\"sdkv\":\"5.1.7\",\"appname\":\"").append(pluginName()).append('"');
  for (int32_t i = 1; i <= self->textCount + self->entryCount; i++) {
    out.append(",\"").append(self->keyNames[i - 1]).append("\":");
    if (i <= self->textCount) {
      out.append('"').append(self->textValues[i - 1]).append('"');
    } else {
      out.appendInt(self->entryAddresses[i - self->textCount - 1]);
    }
  }
  out.append(",\"data\":{\"needapilist\":{");
  std::string_view requests = self->requestBuffer.view();
  if (!requests.empty() && requests.back() == ',') requests.remove_suffix(1);
  out.append(requests).append("}}}");
  return out.take();
}

#define KS_MANIFEST_SLOT(slot, result, name, params, args) manifest##name,
#define KS_MANIFEST_ENTRY_SLOT(slot, name, entry) manifestSetEntry<entry>,
const PluginManifestMethods kMethods = {
    manifestDestroy, manifestCopy,
    KS_PLUGIN_MANIFEST_METHODS(KS_MANIFEST_SLOT, KS_MANIFEST_ENTRY_SLOT)};
#undef KS_MANIFEST_SLOT
#undef KS_MANIFEST_ENTRY_SLOT

// Each method sits in the slot the list gives it.
#define KS_MANIFEST_CHECK_SLOT(slot, result, name, params, args) \
  static_assert(offsetof(PluginManifestMethods, name) == (slot)*4, #name);
#define KS_MANIFEST_CHECK_ENTRY_SLOT(slot, name, entry) \
  static_assert(offsetof(PluginManifestMethods, name) == (slot)*4, #name);
KS_PLUGIN_MANIFEST_METHODS(KS_MANIFEST_CHECK_SLOT, KS_MANIFEST_CHECK_ENTRY_SLOT)
#undef KS_MANIFEST_CHECK_SLOT
#undef KS_MANIFEST_CHECK_ENTRY_SLOT

PluginManifest* allocateManifest() {
  auto* m = static_cast<PluginManifest*>(heapAllocZero(sizeof(PluginManifest)));
  new (&m->requestBuffer) TextBuilder();
  m->methods = &kMethods;
  return m;
}

}  // namespace

PluginManifest* createPluginManifest() {
  PluginManifest* m = allocateManifest();
  m->entryCount = kEntryCount;
  m->entryAddresses =
      static_cast<int32_t*>(heapAllocZero(sizeof(int32_t) * static_cast<size_t>(kEntryCount)));
  m->keyNames = newTextArray(kTextCount + kEntryCount);
  for (int32_t i = 0; i < kTextCount + kEntryCount; i++) m->keyNames[i] = textCopy(kKeyNames[i]);
  m->textCount = kTextCount;
  m->textValues = newTextArray(kTextCount);
  for (int32_t i = 0; i < kTextCount; i++) m->textValues[i] = textCopy("");
  m->permissionCount = kPermissionCount;
  m->permissionNames = newTextArray(kPermissionCount);
  for (int32_t i = 0; i < kPermissionCount; i++) {
    m->permissionNames[i] = textCopy(permissionName(i + 1));
  }
  return m;
}

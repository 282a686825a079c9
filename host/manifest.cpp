#include "host/manifest.h"

#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

#include "base/error_report.h"
#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "base/method_table.h"
#include "host/permissions.h"

namespace ks {

namespace {

constexpr int32_t kEntryCount = kManifestEntryCount;

// Member names of the manifest: its texts, then the entry addresses' keys.
constexpr const char* kTextKeys[] = {"author", "appv", "describe"};
constexpr int32_t kTextCount = std::size(kTextKeys);

// Characters a plug-in name must not hold: those a file name cannot hold, then the
// apostrophe, then the line breaks.
constexpr char kNameStripChars[] = {'/', '\\', ':', '*', '?', '"', '<', '>', '|', '\'', '\r', '\n'};

const char* deref(const char* const* text) {
  return text != nullptr && *text ? *text : "";
}

[[noreturn]] void arrayIndexFault() {
  fatalError(1, KS_GBK("数组下标超出范围"));
}

char** newTextArray(int32_t count) {
  return static_cast<char**>(heapAllocZero(sizeof(char*) * static_cast<size_t>(count)));
}

// Count must be the one the array was made with, because each element up to it is freed before the
// array itself.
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

// The index is 1-based, and one out of range is fatal. The escaped text is complete before
// replaceText frees the old value, so the argument may even point at the value being replaced.
void setTextValue(PluginManifest* self, int32_t index, const char* const* text) {
  if (index < 1 || index > self->textCount) arrayIndexFault();
  replaceText(&self->textValues[index - 1], self->EscapeJsonText(text));
}

void setEntry(PluginManifest* self, ExportId id, int32_t address) {
  const int32_t entry = exportInfo(id).manifestEntry;
  if (entry > self->entryCount) arrayIndexFault();
  self->entryAddresses[entry - 1] = address;
}

// Leading and trailing blanks of d removed: the ASCII space and the ideographic space A1 A1.
std::string_view trimBlanks(std::string_view d) {
  size_t begin = 0, end = 0, i = 0;
  bool seenOther = false;
  // Steps by whole characters, because in the bytes B0 A1 A1 A1 a bytewise search would find A1 A1
  // at offset 1, across two characters.
  while (i < d.size()) {
    size_t len = ks::gbk::charLength(d.data(), i, d.size());
    bool blank = d[i] == ' ' || (len == 2 && d.substr(i, 2) == KS_GBK("　"));
    if (!blank) {
      if (!seenOther) begin = i;
      seenOther = true;
      // End moves only past non-blank characters, so inner blanks stay: "  a b " gives begin 2 and
      // end 5, hence "a b".
      end = i + len;
    }
    i += len;
  }
  return seenOther ? d.substr(begin, end - begin) : std::string_view();
}

// ---- slots 0 and 1 -----------------------------------------------------------

void KS_STDCALL manifestDestroy(PluginManifest* self) {
  if (self == nullptr) return;
  heapFree(self->entryAddresses);
  freeTextArray(self->keyNames, self->textCount + self->entryCount);
  freeTextArray(self->textValues, self->textCount);
  freeTextArray(self->permissionNames, self->permissionCount);
  // The builder was constructed by placement new in raw heap memory, so its destructor has to be
  // called by hand before that memory is freed.
  self->requestBuffer.~TextBuilder();
  heapFree(self);
}

// Declared early to break a cycle: manifestCopy needs this function, which needs kMethods, which
// holds the address of manifestCopy.
PluginManifest* allocateManifest();

// Duplicates each array and text, so the copy and its source can be changed and destroyed
// independently. Requests gathered so far are carried over too.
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

// The slot numbers of the list run from 2 without a gap, to the last slot.
constexpr int kListedSlots[] = {
#define KS_MANIFEST_SLOT_NUMBER(n, m) n,
    KS_PLUGIN_MANIFEST_SLOTS(KS_MANIFEST_SLOT_NUMBER)
#undef KS_MANIFEST_SLOT_NUMBER
};
static_assert(ks::slotsRunFrom(kListedSlots, 2), "manifest slots in order");
static_assert(2 + std::size(kListedSlots) == PluginManifest::kSlotCount,
              "kSlotCount is the slot list's length");

const void* const kMethods[PluginManifest::kSlotCount] = {
    ks::slot(&manifestDestroy), ks::slot(&manifestCopy),
#define KS_MANIFEST_METHOD_SLOT(n, m) ks::methodSlot<ks::PlainSlotForm, &PluginManifest::m>(),
    KS_PLUGIN_MANIFEST_SLOTS(KS_MANIFEST_METHOD_SLOT)
#undef KS_MANIFEST_METHOD_SLOT
};

// Leaves counts at 0 and array pointers null; both callers must fill them before the object is
// used.
PluginManifest* allocateManifest() {
  auto* m = static_cast<PluginManifest*>(heapAllocZero(sizeof(PluginManifest)));
  new (&m->requestBuffer) TextBuilder();
  m->methods = kMethods;
  return m;
}

}  // namespace

// ---- the methods ------------------------------------------------------------

void PluginManifest::Destroy() {
  ks::slotRoutine<void KS_STDCALL(PluginManifest*)>(methods, 0)(this);
}

PluginManifest* PluginManifest::Copy() const {
  return ks::slotRoutine<PluginManifest * KS_STDCALL(const PluginManifest*)>(methods, 1)(this);
}

// Compacts the text in place and never lengthens it, so the caller's buffer always suffices.
// "a/b:c" shrinks from 5 bytes to 4 in the '/' pass and to 3 in the ':' pass.
void PluginManifest::StripNameChars(char** text) {
  if (text == nullptr || *text == nullptr) return;
  char* s = *text;
  size_t n = strlen(s);
  // One pass per character, in the listed order; removing one never creates another.
  for (char strip : kNameStripChars) {
    size_t out = 0;
    for (size_t i = 0; i < n;) {
      size_t len = ks::gbk::charLength(s, i, n);
      // Only single-byte characters are compared, since the second byte of a GBK character can
      // equal '\\' or '|' and removing it would break that character.
      if (!(len == 1 && s[i] == strip)) {
        // Source and target overlap once something has been removed, hence memmove.
        memmove(s + out, s + i, len);
        out += len;
      }
      i += len;
    }
    n = out;
    s[n] = 0;
  }
}

char* PluginManifest::EscapeJsonText(const char* const* text) {
  TextBuilder out;
  out.appendJsonEscaped(deref(text));
  return out.take();
}

// Stripping comes first so that the stored name, which BuildManifest later writes, is the cleaned
// one.
void PluginManifest::SetName(char** text) {
  StripNameChars(text);
  setPluginName(text != nullptr ? *text : nullptr);
  installErrorReportHandler();
}

void PluginManifest::SetAuthor(const char* const* text) {
  setTextValue(this, 1, text);
}
void PluginManifest::SetVersion(const char* const* text) {
  setTextValue(this, 2, text);
}
void PluginManifest::SetDescription(const char* const* text) {
  setTextValue(this, 3, text);
}

void PluginManifest::SetTicketEntry(int32_t address) {
  setEntry(this, ExportId::kGetTicket, address);
}
void PluginManifest::SetPhoneCodeEntry(int32_t address) {
  setEntry(this, ExportId::kGetPhoneVefCode, address);
}
void PluginManifest::SetEnableEntry(int32_t address) {
  setEntry(this, ExportId::kAppStart, address);
}
void PluginManifest::SetDisableEntry(int32_t address) {
  setEntry(this, ExportId::kAppEnd, address);
}
void PluginManifest::SetUnloadEntry(int32_t address) {
  setEntry(this, ExportId::kAppUnload, address);
}
void PluginManifest::SetSettingsEntry(int32_t address) {
  setEntry(this, ExportId::kControlPanel, address);
}
void PluginManifest::SetPrivateEntry(int32_t address) {
  setEntry(this, ExportId::kOnPrivate, address);
}
void PluginManifest::SetGroupEntry(int32_t address) {
  setEntry(this, ExportId::kOnGroup, address);
}
void PluginManifest::SetGuildEntry(int32_t address) {
  setEntry(this, ExportId::kOnGuildPush, address);
}
void PluginManifest::SetEventEntry(int32_t address) {
  setEntry(this, ExportId::kOnEvent, address);
}
void PluginManifest::SetPluginMessageEntry(int32_t address) {
  setEntry(this, ExportId::kOnPluginMessage, address);
}

void setManifestEntry(PluginManifest* manifest, ExportId id, int32_t address) {
  setEntry(manifest, id, address);
}

void PluginManifest::RequestPermission(int32_t index, const char* const* reason) {
  // An unknown index is ignored here, unlike in setTextValue, where it is fatal.
  if (index < 1 || index > permissionCount) return;
  HeapText escaped(EscapeJsonText(reason));
  // d is a view into escaped, which must therefore live until the append below is done.
  std::string_view d = trimBlanks(escaped.view());
  // A reason that is null, empty or all blanks drops the whole request.
  if (d.empty()) return;
  // Adds one entry of the form "name":{"desc":"reason"}, with its trailing comma, so entries can
  // be joined without knowing which is last.
  requestBuffer.append('"')
      .append(permissionNames[index - 1])
      .append("\":{\"desc\":\"")
      .append(d)
      .append("\"},");
}

void PluginManifest::RequestPermissions(const int32_t* indexes, int32_t count,
                                        const char* const* reason) {
  // A null list or a count of 0 or less does nothing, and a bad index skips just that request.
  for (int32_t i = 0; indexes != nullptr && i < count; i++) RequestPermission(indexes[i], reason);
}

void PluginManifest::RequestAllPermissions(const char* const* reason) {
  for (int32_t i = 1; i <= permissionCount; i++) RequestPermission(i, reason);
}

char* PluginManifest::BuildManifest() {
  TextBuilder out;
  // The name goes in without escaping; SetName has already taken double quotes, backslashes and
  // line breaks out of the names it stores.
  out.append("{\"sdkv\":\"5.1.7\",\"appname\":\"").append(pluginName()).append('"');
  // One 1-based index runs over both groups: with three texts, i = 3 prints textValues[2] in
  // quotes and i = 4 prints entryAddresses[0] as a bare number.
  for (int32_t i = 1; i <= textCount + entryCount; i++) {
    out.append(",\"").append(keyNames[i - 1]).append("\":");
    if (i <= textCount) {
      out.append('"').append(textValues[i - 1]).append('"');
    } else {
      out.appendInt(entryAddresses[i - textCount - 1]);
    }
  }
  out.append(",\"data\":{\"needapilist\":{");
  std::string_view requests = requestBuffer.view();
  // JSON allows no comma after the last member. With no requests the buffer is empty and
  // needapilist becomes {}.
  if (!requests.empty() && requests.back() == ',') requests.remove_suffix(1);
  out.append(requests).append("}}}");
  return out.take();
}

PluginManifest* createPluginManifest() {
  PluginManifest* m = allocateManifest();
  m->entryCount = kEntryCount;
  m->entryAddresses =
      static_cast<int32_t*>(heapAllocZero(sizeof(int32_t) * static_cast<size_t>(kEntryCount)));
  m->keyNames = newTextArray(kTextCount + kEntryCount);
  for (int32_t i = 0; i < kTextCount; i++) m->keyNames[i] = textCopy(kTextKeys[i]);
  for (int32_t i = 0; i < kEntryCount; i++) {
    m->keyNames[kTextCount + i] =
        textCopy(exportInfo(kManifestEntries[static_cast<size_t>(i)]).manifestKey);
  }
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

}  // namespace ks

// PluginManifest: the builder of the manifest text the host receives from 初始化. A plain
// object on the process heap whose first word is its method table (slot 0 destroy, slot 1
// copy, then the methods KS_PLUGIN_MANIFEST_SLOTS lists, all stdcall with the object first);
// one builder lives for one handshake. The caller owns the object and every text a method
// returns. Not locked: one thread per object. SetName also sets the plug-in's name, a
// process-wide text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/plugin_name.h"
#include "base/text.h"
#include "host/exports.h"
#include "platform/platform.h"

namespace ks {

struct PluginManifest;

// The method slots from 2 on, in table order: S(slot, Method). Each slot is the stdcall
// routine of that method (base/method_table.h, plain form): the object first, then the
// method's parameters as they are. Text arguments are passed by reference to the caller's
// text variable; only StripNameChars and SetName change the caller's text (in place: the
// characters are removed from its bytes). A null variable or text is empty.
#define KS_PLUGIN_MANIFEST_SLOTS(S) \
  S(2, StripNameChars)              \
  S(3, EscapeJsonText)              \
  S(4, SetName)                     \
  S(5, SetAuthor)                   \
  S(6, SetVersion)                  \
  S(7, SetDescription)              \
  S(8, SetTicketEntry)              \
  S(9, SetPhoneCodeEntry)           \
  S(10, SetEnableEntry)             \
  S(11, SetDisableEntry)            \
  S(12, SetUnloadEntry)             \
  S(13, SetSettingsEntry)           \
  S(14, SetPrivateEntry)            \
  S(15, SetGroupEntry)              \
  S(16, SetGuildEntry)              \
  S(17, SetEventEntry)              \
  S(18, SetPluginMessageEntry)      \
  S(19, RequestPermission)          \
  S(20, RequestPermissions)         \
  S(21, RequestAllPermissions)      \
  S(22, BuildManifest)

// Slot 0, destroy (object): frees every field and the object. Slot 1, copy (object) → a new
// object with copies of every field.
struct PluginManifest {
  // Destroy and copy, then one slot per method of the list.
  static constexpr int kSlotCount = 2
#define KS_MANIFEST_COUNT_SLOT(n, m) +1
      KS_PLUGIN_MANIFEST_SLOTS(KS_MANIFEST_COUNT_SLOT)
#undef KS_MANIFEST_COUNT_SLOT
      ;

  const void* const* methods;
  int32_t entryCount;         // kManifestEntryCount (host/exports.h)
  int32_t* entryAddresses;    // entryCount values; entry i is written under keyNames[textCount + i]
  char** keyNames;            // textCount + entryCount member names
  int32_t textCount;          // the texts below
  char** textValues;          // author, appv, describe, stored already escaped
  int32_t permissionCount;    // kPermissionCount
  char** permissionNames;     // index i (1-based) of a request names entry i - 1
  TextBuilder requestBuffer;  // the accepted needapilist entries, each ending in a comma

  // Slots 0 and 1, called through the object's table.
  void Destroy();
  PluginManifest* Copy() const;

  void StripNameChars(char** text);
  char* EscapeJsonText(const char* const* text);
  void SetName(char** text);
  void SetAuthor(const char* const* text);
  void SetVersion(const char* const* text);
  void SetDescription(const char* const* text);
  // The entry addresses, in slot order: each sets that of its export (host/exports.h).
  void SetTicketEntry(int32_t address);
  void SetPhoneCodeEntry(int32_t address);
  void SetEnableEntry(int32_t address);
  void SetDisableEntry(int32_t address);
  void SetUnloadEntry(int32_t address);
  void SetSettingsEntry(int32_t address);
  void SetPrivateEntry(int32_t address);
  void SetGroupEntry(int32_t address);
  void SetGuildEntry(int32_t address);
  void SetEventEntry(int32_t address);
  void SetPluginMessageEntry(int32_t address);
  void RequestPermission(int32_t index, const char* const* reason);
  void RequestPermissions(const int32_t* indexes, int32_t count, const char* const* reason);
  void RequestAllPermissions(const char* const* reason);
  char* BuildManifest();
};

// A new, empty builder (counts set, entries 0, texts empty, names copied from their tables).
// Out of memory is fatal. Release with Destroy().
PluginManifest* createPluginManifest();

// Sets the entry address of the export id, one with a manifest key: what its Set…Entry
// method does, for a caller that goes through the list of exports.
void setManifestEntry(PluginManifest* manifest, ExportId id, int32_t address);

}  // namespace ks

// PluginManifest: the builder of the manifest text the host receives from 初始化. A plain
// object on the process heap whose first word is its method table (slot 0 destroy, slot 1
// copy, slots 2–22 the methods, all stdcall with the object first); one builder lives for
// one handshake. The caller owns the object and every text a method returns. Not locked:
// one thread per object. SetName also sets the plug-in's name, a process-wide text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/plugin_name.h"
#include "base/text.h"
#include "platform/platform.h"

struct PluginManifest;

// The method slots from 2 on, in table order. Text arguments are passed by reference to the
// caller's text variable; only StripNameChars and SetName change the caller's text (in
// place: the characters are removed from its bytes). A null variable or text is empty.
//   M(slot, result, name, parameters, arguments)   one method
//   E(slot, name, entry)                            a setter of entry address `entry` (1-based)
#define KS_PLUGIN_MANIFEST_METHODS(M, E)                                                          \
  M(2, void, StripNameChars, (char** text), (text))                                               \
  M(3, char*, EscapeJsonText, (const char* const* text), (text))                                  \
  M(4, void, SetName, (char** text), (text))                                                      \
  M(5, void, SetAuthor, (const char* const* text), (text))                                        \
  M(6, void, SetVersion, (const char* const* text), (text))                                       \
  M(7, void, SetDescription, (const char* const* text), (text))                                   \
  E(8, SetTicketEntry, 1)                                                                         \
  E(9, SetPhoneCodeEntry, 2)                                                                      \
  E(10, SetEnableEntry, 3)                                                                        \
  E(11, SetDisableEntry, 4)                                                                       \
  E(12, SetUnloadEntry, 5)                                                                        \
  E(13, SetSettingsEntry, 6)                                                                      \
  E(14, SetPrivateEntry, 7)                                                                       \
  E(15, SetGroupEntry, 8)                                                                         \
  E(16, SetGuildEntry, 9)                                                                         \
  E(17, SetEventEntry, 10)                                                                        \
  E(18, SetPluginMessageEntry, 11)                                                                \
  M(19, void, RequestPermission, (int32_t index, const char* const* reason), (index, reason))     \
  M(20, void, RequestPermissions,                                                                 \
    (const int32_t* indexes, int32_t count, const char* const* reason), (indexes, count, reason)) \
  M(21, void, RequestAllPermissions, (const char* const* reason), (reason))                       \
  M(22, char*, BuildManifest, (), ())

#define KS_MANIFEST_SLOT_TYPE(slot, result, name, params, args) \
  result(KS_STDCALL* name) KS_MANIFEST_SELF_PARAMS params;
#define KS_MANIFEST_ENTRY_SLOT_TYPE(slot, name, entry) \
  void(KS_STDCALL * name)(PluginManifest * self, int32_t address);
#define KS_MANIFEST_SELF_PARAMS(...) (PluginManifest * self __VA_OPT__(, ) __VA_ARGS__)

// The method table, laid out slot by slot (4 bytes each).
struct PluginManifestMethods {
  void(KS_STDCALL* Destroy)(PluginManifest* self);
  PluginManifest*(KS_STDCALL* Copy)(const PluginManifest* self);
  KS_PLUGIN_MANIFEST_METHODS(KS_MANIFEST_SLOT_TYPE, KS_MANIFEST_ENTRY_SLOT_TYPE)
};
static_assert(sizeof(PluginManifestMethods) == 23 * 4, "23 slots");

#define KS_MANIFEST_FORWARD(slot, result, name, params, args) \
  result name params {                                        \
    return methods->name KS_MANIFEST_SELF_ARGS args;          \
  }
#define KS_MANIFEST_ENTRY_FORWARD(slot, name, entry) \
  void name(int32_t address) {                       \
    methods->name(this, address);                    \
  }
#define KS_MANIFEST_SELF_ARGS(...) (this __VA_OPT__(, ) __VA_ARGS__)

struct PluginManifest {
  const PluginManifestMethods* methods;
  int32_t entryCount;         // 11
  int32_t* entryAddresses;    // entryCount values; entry i is written under keyNames[3 + i]
  char** keyNames;            // textCount + entryCount member names
  int32_t textCount;          // 3
  char** textValues;          // author, appv, describe, stored already escaped
  int32_t permissionCount;    // 372
  char** permissionNames;     // index i (1-based) of a request names entry i - 1
  TextBuilder requestBuffer;  // the accepted needapilist entries, each ending in a comma

  // Calls through the method table, so a table seen by the host and by C++ code is the same.
  void Destroy() { methods->Destroy(this); }
  PluginManifest* Copy() const { return methods->Copy(this); }
  KS_PLUGIN_MANIFEST_METHODS(KS_MANIFEST_FORWARD, KS_MANIFEST_ENTRY_FORWARD)
};

#undef KS_MANIFEST_SLOT_TYPE
#undef KS_MANIFEST_ENTRY_SLOT_TYPE
#undef KS_MANIFEST_FORWARD
#undef KS_MANIFEST_ENTRY_FORWARD
#undef KS_MANIFEST_SELF_PARAMS
#undef KS_MANIFEST_SELF_ARGS

// A new, empty builder (counts set, entries 0, texts empty, names copied from their tables).
// Out of memory is fatal. Release with Destroy().
PluginManifest* createPluginManifest();

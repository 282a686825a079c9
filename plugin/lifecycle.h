// The plug-in's life in one process: the load-time set-up, the init handshake, the kept
// texts the exports hand to the host, and the unload clean-up. The exports in exports.cpp
// are thin wrappers around these functions. Nothing here takes a lock: the host is relied
// on not to run one text-returning export on two threads at once.
#pragma once

#include <cstdint>
#include <span>

#include "base/identity_text.h"
#include "host/exports.h"
#include "host/permissions.h"

namespace ks {

struct PluginMessageRecord;

// The exports' addresses by ExportId (host/exports.h), as signed 32-bit numbers. The
// handshake writes those whose manifest entry is an address (ManifestEntry::kAddress).
struct EntryPoints {
  int32_t address[kExportCount] = {};

  int32_t& operator[](ExportId id) { return address[exportIndex(id)]; }
  int32_t operator[](ExportId id) const { return address[exportIndex(id)]; }
};

// What the manifest says about the plug-in: its name (SetName strips the characters a name
// may not hold), author, description (a CR LF allowed) and version texts, and the permission
// requests (host/permissions.h), listed in this order.
struct PluginIdentity {
  IdentityText<IdentityField::name> name;
  IdentityText<IdentityField::author> author;
  IdentityText<IdentityField::description> description;
  IdentityText<IdentityField::version> version;
  std::span<const PermissionRequest> permissions;
};
// Kestrune's own: "Kestrune", the author and description build settings, "1.0", and every
// permission (输出日志 alone, then 设置位置共享 and 上报当前位置, then all of them).
const PluginIdentity& kestruneIdentity();

// Load-time set-up: keeps the host folder (the executable's folder, no trailing backslash)
// with ks::setHostFolder and makes it the current directory, creates the HostApi with an
// empty key and table, and starts the JSON documents (startJsonDocuments). Always succeeds.
void pluginLoad();
// Unload clean-up: destroys the HostApi, frees the data folder, every kept text, the
// plug-in's name and the host folder's text (the current directory stays), and stops the
// JSON documents. Safe after a load with no other call.
void pluginUnload();

// The init handshake: stores the key and the API table text in the HostApi, builds the
// manifest for identity and keeps it until the next call or unload. Null texts count as
// empty. Never null.
const char* pluginInitialize(const char* apiTableText, const char* pluginKeyText,
                             const EntryPoints& entries,
                             const PluginIdentity& identity = kestruneIdentity());
// Asks the host for the plug-in's data folder, keeps the answer and starts the kit's parts
// (base/plugin_parts.h) with it. Returns 0.
int32_t pluginStart();
// _AppEnd: stops the kit's parts. Returns 0.
int32_t pluginStop();
// _AppUnload: ends the kit's parts (the unload clean-up does it when the host skipped this).
// Returns 0.
int32_t pluginUnloading();
// Reply to a plug-in message: handler's answer (a new text or null; by default a copy of the
// record's fourth text, defaultPluginMessageHandler), kept until the next one. A null record
// returns null and changes nothing.
using PluginMessageHandler = char* (*)(const PluginMessageRecord* hostRecord);
const char* pluginMessageReply(const PluginMessageRecord* hostRecord,
                               PluginMessageHandler handler = nullptr);
// The ticket and phone-code requests: the text is copied and dropped; the answer is the
// shared empty text, kept like every other answer.
const char* ticketReply(const char* text);
const char* phoneCodeReply(const char* text);

// The data folder from the last pluginStart (null when the host answered none). The host
// folder that pluginLoad keeps is ks::hostFolder() (base/host_folder.h).
const char* pluginDataDir();

}  // namespace ks

// The plug-in's life in one process: the load-time set-up, the init handshake, the kept
// texts the exports hand to the host, and the unload clean-up. The exports in exports.cpp
// are thin wrappers around these functions. Nothing here takes a lock: the host is relied
// on not to run one text-returning export on two threads at once.
#pragma once

#include <cstdint>
#include <span>

#include "host/exports.h"
#include "plugin/identity.h"

namespace ks {

struct PluginMessageRecord;

// The exports' addresses by ExportId (host/exports.h), as signed 32-bit numbers. The
// handshake writes those whose manifest entry is an address (ManifestEntry::kAddress).
struct EntryPoints {
  int32_t address[kExportCount] = {};

  int32_t& operator[](ExportId id) { return address[exportIndex(id)]; }
  int32_t operator[](ExportId id) const { return address[exportIndex(id)]; }
};

// Load-time set-up: keeps the host folder (the executable's folder, no trailing backslash)
// with ks::setHostFolder and makes it the current directory, creates the HostApi with an
// empty key and table, and starts the JSON documents (startJsonDocuments). Always succeeds.
void pluginLoad();
// Unload clean-up: destroys the HostApi, frees the data folder, every kept text, the
// plug-in's name and the host folder's text (the current directory stays), and stops the
// JSON documents. Safe after a load with no other call.
void pluginUnload();

// The init handshake: stores the key and the API table text in the HostApi, builds the
// manifest for identity (its UTF-8 texts converted to GBK) and keeps it until the next call
// or unload. Null texts count as
// empty. Never null.
const char* pluginInitialize(const char* apiTableText, const char* pluginKeyText,
                             const EntryPoints& entries, const PluginIdentity& identity);
// Asks the host for the plug-in's data folder, keeps the answer, starts the kit's parts
// (base/plugin_parts.h) with it, then runs the plug-in's start (null: none). Returns 0.
int32_t pluginStart(void (*start)() = nullptr);
// _AppEnd: runs the plug-in's stop (null: none), then stops the kit's parts. Returns 0.
int32_t pluginStop(void (*stop)() = nullptr);
// _AppUnload: runs the plug-in's unload (null: none), then ends the kit's parts (the unload
// clean-up ends them when the host skipped this). Returns 0.
int32_t pluginUnloading(void (*unload)() = nullptr);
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

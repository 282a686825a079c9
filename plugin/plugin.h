// A plug-in in one place: its identity and its handlers. Every plug-in library defines
// ks::thisPlugin once, in one of its sources; the twelve exports, the load-time set-up and
// the unload clean-up, the 初始化 handshake, the manifest and the kept texts come with the
// library (plugin/exports.cpp, linked into each plug-in by kestrune_add_plugin).
//
//   #include "plugin/plugin.h"
//
//   constexpr ks::PermissionRequest kAsks[] = {
//       {ks::permission::发送群消息, u8"回复群里的 ping"}};
//   const ks::PluginDefinition ks::thisPlugin = {
//       .identity = {.name = u8"PingPong", .author = u8"作者",
//                    .description = u8"回复 ping", .version = u8"1.0", .permissions = kAsks},
//       .handlers = {.group = &handlePing}};
//
// The identity's texts are UTF-8 (plugin/identity.h). The permission names are those of the
// host (host/permissions_by_name.h): a name the list lacks stops the build, naming it.
#pragma once

#include <cstdint>

#include "host/permissions_by_name.h"
#include "host/records.h"
#include "plugin/identity.h"

namespace ks {

// The plug-in's answers to the host's events. Each receives the host's record (never null:
// the export answers a null record itself) and must not write to it; a handler left out
// answers as Kestrune's do: the event handlers copy the record, drop the copy and answer 0,
// the plug-in message handler answers a copy of the record's fourth text.
struct PluginHandlers {
  int32_t (*group)(const GroupMessageRecord* hostRecord) = nullptr;
  int32_t (*privateMessage)(const PrivateMessageRecord* hostRecord) = nullptr;
  int32_t (*guild)(const GuildMessageRecord* hostRecord) = nullptr;
  int32_t (*event)(const EventRecord* hostRecord) = nullptr;
  // A new text (base/text.h, textCopy) or null: the library keeps it until the next plug-in
  // message and then frees it.
  char* (*pluginMessage)(const PluginMessageRecord* hostRecord) = nullptr;
};

// What runs as the host starts, stops and unloads the plug-in, each on the host's thread; a
// function left out runs nothing. start: at _AppStart, after the data folder is kept and the
// kit's parts started (timers may be armed here). stop: at _AppEnd, before the kit's parts
// stop (the plug-in's timers and jobs end right after it). unload: at _AppUnload, before the
// kit's parts end; the library may be unmapped soon after.
struct PluginLifecycle {
  void (*start)() = nullptr;
  void (*stop)() = nullptr;
  void (*unload)() = nullptr;
};

struct PluginDefinition {
  PluginIdentity identity;
  PluginHandlers handlers;
  PluginLifecycle lifecycle = {};
};

// The plug-in's own definition, read by the exports.
extern const PluginDefinition thisPlugin;

}  // namespace ks

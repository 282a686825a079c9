// The twelve exports every plug-in library has, in one list: what the host looks up, how it
// calls each one, and where the manifest gives its address. The exports themselves
// (plugin/exports.cpp), the handshake's entry points and the manifest's entry keys
// (plugin/lifecycle.h, host/manifest.cpp), and the development host's loading and event
// dispatch (devhost/) all read it; the linker's export list of the Windows build
// (cmake/KestruneExports.cmake) is compared with it by tests/plugin.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "base/gbk_literal.h"
#include "host/records.h"
#include "platform/platform.h"

namespace ks {

// How the host calls an export: the stdcall function type of each kind.
using InitializeFn = const char* KS_STDCALL(const char* apiTableText,
                                            const char* pluginKeyText) noexcept;
using LifecycleFn = int32_t KS_STDCALL() noexcept;
template <class Record>
using EventFn = int32_t KS_STDCALL(const Record* hostRecord) noexcept;
using PluginMessageFn = const char* KS_STDCALL(const PluginMessageRecord* hostRecord) noexcept;
// The first two words (an 8-byte value) are not read.
using TextRequestFn = const char* KS_STDCALL(uint32_t, uint32_t, const char* text) noexcept;

// What the manifest holds for an export: its address, 0 under its key, or no key at all.
enum class ManifestEntry : uint8_t { kAddress, kZero, kNone };

// One row per export, the handshake first:
//   X(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn)
//     Id        its ks::ExportId
//     member    its name in the C++ views of the exports (devhost::PluginExports)
//     symbol    the C++ function (plugin/exports.cpp)
//     hostName  the name the host looks up (GBK)
//     label     the Linux symbol's name where it is not symbol (KS_EXPORT_NAME, a plain
//               literal: 初始化 as its GBK bytes)
//     bytes     the bytes of its stdcall arguments
//     key       the manifest member of its address ("" for none)
//     entry     its place among the manifest's entry addresses, from 1 (0 for none)
//     manifest  what the handshake writes under key (ManifestEntry)
//     Fn        its function type (above), which names the record it receives
#define KS_PLUGIN_EXPORTS(X)                                                                       \
  X(kInitialize, initialize, KestruneInitialize, KS_GBK("初始化"),                                 \
    KS_EXPORT_NAME("\xB3\xF5\xCA\xBC\xBB\xAF"), 8, "", 0, kNone, InitializeFn)                     \
  X(kAppStart, appStart, _AppStart, "_AppStart", , 0, "useproaddres", 3, kAddress, LifecycleFn)    \
  X(kAppEnd, appEnd, _AppEnd, "_AppEnd", , 0, "banproaddres", 4, kAddress, LifecycleFn)            \
  X(kAppUnload, appUnload, _AppUnload, "_AppUnload", , 0, "unitproaddres", 5, kAddress,            \
    LifecycleFn)                                                                                   \
  X(kControlPanel, controlPanel, _ControlPanel, "_ControlPanel", , 0, "setproaddres", 6, kAddress, \
    LifecycleFn)                                                                                   \
  X(kOnPrivate, onPrivate, _OnPrivate, "_OnPrivate", , 4, "friendmsaddres", 7, kAddress,           \
    EventFn<PrivateMessageRecord>)                                                                 \
  X(kOnGroup, onGroup, _OnGroup, "_OnGroup", , 4, "groupmsaddres", 8, kAddress,                    \
    EventFn<GroupMessageRecord>)                                                                   \
  X(kOnGuildPush, onGuildPush, _OnGuildPush, "_OnGuildPush", , 4, "ChannelFunc", 9, kAddress,      \
    EventFn<GuildMessageRecord>)                                                                   \
  X(kOnEvent, onEvent, _OnEvent, "_OnEvent", , 4, "eventmsaddres", 10, kAddress,                   \
    EventFn<EventRecord>)                                                                          \
  X(kOnPluginMessage, onPluginMessage, _OnPluginMessage, "_OnPluginMessage", , 4, "PmDealFunc",    \
    11, kZero, PluginMessageFn)                                                                    \
  X(kGetTicket, getTicket, _GetTicket, "_GetTicket", , 12, "getticketaddres", 1, kZero,            \
    TextRequestFn)                                                                                 \
  X(kGetPhoneVefCode, getPhoneVefCode, _GetPhoneVefCode, "_GetPhoneVefCode", , 12,                 \
    "getvefcodeaddres", 2, kZero, TextRequestFn)

enum class ExportId : uint8_t {
#define KS_EXPORT_ID(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) Id,
  KS_PLUGIN_EXPORTS(KS_EXPORT_ID)
#undef KS_EXPORT_ID
};

struct ExportInfo {
  ExportId id;
  const char* hostName;  // GBK
  int argumentBytes;
  const char* manifestKey;  // "" for none
  int manifestEntry;        // from 1; 0 for none
  ManifestEntry manifest;
};

inline constexpr ExportInfo kExports[] = {
#define KS_EXPORT_INFO(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  {ExportId::Id, hostName, bytes, key, entry, ManifestEntry::manifest},
    KS_PLUGIN_EXPORTS(KS_EXPORT_INFO)
#undef KS_EXPORT_INFO
};
inline constexpr int kExportCount = static_cast<int>(std::size(kExports));

constexpr size_t exportIndex(ExportId id) {
  return static_cast<size_t>(id);
}
constexpr const ExportInfo& exportInfo(ExportId id) {
  return kExports[exportIndex(id)];
}

// The exports the manifest lists an entry address of, in the manifest's order.
inline constexpr int kManifestEntryCount = [] {
  int n = 0;
  for (const ExportInfo& e : kExports) n += e.manifest != ManifestEntry::kNone;
  return n;
}();
inline constexpr auto kManifestEntries = [] {
  std::array<ExportId, kManifestEntryCount> order{};
  for (const ExportInfo& e : kExports) {
    if (e.manifestEntry > 0) order[static_cast<size_t>(e.manifestEntry - 1)] = e.id;
  }
  return order;
}();
static_assert(
    [] {
      int seen = 0;
      for (const ExportInfo& e : kExports) {
        const bool listed = e.manifest != ManifestEntry::kNone;
        if (listed != (e.manifestEntry > 0) || listed == std::string_view(e.manifestKey).empty() ||
            e.manifestEntry > kManifestEntryCount) {
          return false;
        }
        if (listed) seen |= 1 << e.manifestEntry;
      }
      return seen == (1 << (kManifestEntryCount + 1)) - 2;
    }(),
    "each export with a manifest key has an entry of its own, 1 to kManifestEntryCount");

// The export of a routine's type: its ExportId's function type.
template <ExportId id>
struct ExportType;
#define KS_EXPORT_TYPE(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  template <>                                                                                \
  struct ExportType<ExportId::Id> {                                                          \
    using type = Fn;                                                                         \
  };
KS_PLUGIN_EXPORTS(KS_EXPORT_TYPE)
#undef KS_EXPORT_TYPE
template <ExportId id>
using ExportFn = typename ExportType<id>::type;

// The bytes a stdcall function of type Fn takes off the stack: its arguments in whole words
// (a pointer is one word: records.h holds the build to 32 bits).
template <class A>
constexpr int stackBytesOf() {
  if constexpr (std::is_pointer_v<A>) {
    return 4;
  } else {
    return static_cast<int>((sizeof(A) + 3) / 4 * 4);
  }
}
template <class Fn>
struct StackBytes;
template <class R, class... A>
struct StackBytes<R KS_STDCALL(A...) noexcept> {
  static constexpr int value = (0 + ... + stackBytesOf<A>());
};
#define KS_EXPORT_CHECK(Id, member, symbol, hostName, label, bytes, key, entry, manifest, Fn) \
  static_assert(StackBytes<Fn>::value == (bytes), "argument bytes of " #symbol);
KS_PLUGIN_EXPORTS(KS_EXPORT_CHECK)
#undef KS_EXPORT_CHECK
}  // namespace ks

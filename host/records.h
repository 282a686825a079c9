// The host's event records as the plug-in reads them, and their deep copies.
// The host owns the record it passes and the texts and byte blocks it points to; the
// plug-in never writes them. A handler copies the record first (copyRecord) and works only
// on its copy, which it owns and releases with freeRecord. Thread-safe: nothing is shared.
//
// Field names with an offset in them (text32, plain16, ...) are areas the plug-in copies
// but never reads. Records are packed to 4 bytes: the host may place them on any 4-byte
// boundary, and 64-bit fields then still sit where the host put them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host/byte_block.h"

namespace ks {

static_assert(sizeof(void*) == 4, "event records hold 32-bit pointers");

#pragma pack(push, 4)

// 128 bytes: [0,8) account, [8,16) account, [16,68) plain, [68] text, [72] plain,
// [76] kindCode, [80] plain, [84] subKindCode, [88] plain, [92] block, [96,104) plain,
// [104] text, [108] text, [112] block, [116] text, [120,128) plain.
struct PrivateMessageRecord {
  int64_t account0;
  int64_t account8;
  unsigned char plain16[52];
  const char* text68;
  unsigned char plain72[4];
  int32_t kindCode;
  unsigned char plain80[4];
  int32_t subKindCode;
  unsigned char plain88[4];
  const ByteBlock* block92;
  unsigned char plain96[8];
  const char* text104;
  const char* text108;
  const ByteBlock* block112;
  const char* text116;
  unsigned char plain120[8];
};

// 120 bytes: [0,8) fromAccount, [8,16) selfAccount, [16,24) plain, [24,32) groupNumber,
// [32] text, [36] text, [40,72) plain, [72] text, [76] messageText, [80] text,
// [84,96) plain, [96] text, [100] block, [104] text, [108,120) plain.
struct GroupMessageRecord {
  int64_t fromAccount;
  int64_t selfAccount;
  unsigned char plain16[8];
  int64_t groupNumber;
  const char* text32;
  const char* text36;
  unsigned char plain40[32];
  const char* text72;
  const char* messageText;
  const char* text80;
  unsigned char plain84[12];
  const char* text96;
  const ByteBlock* block100;
  const char* text104;
  unsigned char plain108[12];
};

// 168 bytes: [0,8) plain, [8,16) account, [16,32) plain, [32] text, [36,44) plain,
// [44] text, [48,56) account, [56] text, [60] text, [64] secondLevelCode, [68,92) plain,
// [92] text, [96] text, [100,108) plain, [108] text, [112] text, [116,144) plain,
// [144] firstLevelCode, [148] [152] [156] [160] texts, [164,168) plain.
struct GuildMessageRecord {
  unsigned char plain0[8];
  int64_t account8;
  unsigned char plain16[16];
  const char* text32;
  unsigned char plain36[8];
  const char* text44;
  int64_t account48;
  const char* text56;
  const char* text60;
  int32_t secondLevelCode;
  unsigned char plain68[24];
  const char* text92;
  const char* text96;
  unsigned char plain100[8];
  const char* text108;
  const char* text112;
  unsigned char plain116[28];
  int32_t firstLevelCode;
  const char* text148;
  const char* text152;
  const char* text156;
  const char* text160;
  unsigned char plain164[4];
};

// 68 bytes: [0,44) plain, [44] [48] [52] [56] texts, [60] eventType, [64,68) plain.
struct EventRecord {
  unsigned char plain0[44];
  const char* text44;
  const char* text48;
  const char* text52;
  const char* text56;
  int32_t eventType;
  unsigned char plain64[4];
};

// 16 bytes: [0] [4] [8] [12] texts; the fourth is what _OnPluginMessage answers with.
struct PluginMessageRecord {
  const char* text0;
  const char* text4;
  const char* text8;
  const char* replyText;
};

#pragma pack(pop)

// Every field of every record, in order: (record, field, offset, size, kind). The static
// checks below and the deep copy (which copies the Text and Block fields) both read it;
// tests/host/record_layout_test.cpp states the host's layouts on its own, so a field moved
// together with its row here still fails there.
#define KS_PRIVATE_MESSAGE_FIELDS(F)                 \
  F(PrivateMessageRecord, account0, 0, 8, Int64)     \
  F(PrivateMessageRecord, account8, 8, 8, Int64)     \
  F(PrivateMessageRecord, plain16, 16, 52, Plain)    \
  F(PrivateMessageRecord, text68, 68, 4, Text)       \
  F(PrivateMessageRecord, plain72, 72, 4, Plain)     \
  F(PrivateMessageRecord, kindCode, 76, 4, Int32)    \
  F(PrivateMessageRecord, plain80, 80, 4, Plain)     \
  F(PrivateMessageRecord, subKindCode, 84, 4, Int32) \
  F(PrivateMessageRecord, plain88, 88, 4, Plain)     \
  F(PrivateMessageRecord, block92, 92, 4, Block)     \
  F(PrivateMessageRecord, plain96, 96, 8, Plain)     \
  F(PrivateMessageRecord, text104, 104, 4, Text)     \
  F(PrivateMessageRecord, text108, 108, 4, Text)     \
  F(PrivateMessageRecord, block112, 112, 4, Block)   \
  F(PrivateMessageRecord, text116, 116, 4, Text)     \
  F(PrivateMessageRecord, plain120, 120, 8, Plain)

#define KS_GROUP_MESSAGE_FIELDS(F)                 \
  F(GroupMessageRecord, fromAccount, 0, 8, Int64)  \
  F(GroupMessageRecord, selfAccount, 8, 8, Int64)  \
  F(GroupMessageRecord, plain16, 16, 8, Plain)     \
  F(GroupMessageRecord, groupNumber, 24, 8, Int64) \
  F(GroupMessageRecord, text32, 32, 4, Text)       \
  F(GroupMessageRecord, text36, 36, 4, Text)       \
  F(GroupMessageRecord, plain40, 40, 32, Plain)    \
  F(GroupMessageRecord, text72, 72, 4, Text)       \
  F(GroupMessageRecord, messageText, 76, 4, Text)  \
  F(GroupMessageRecord, text80, 80, 4, Text)       \
  F(GroupMessageRecord, plain84, 84, 12, Plain)    \
  F(GroupMessageRecord, text96, 96, 4, Text)       \
  F(GroupMessageRecord, block100, 100, 4, Block)   \
  F(GroupMessageRecord, text104, 104, 4, Text)     \
  F(GroupMessageRecord, plain108, 108, 12, Plain)

#define KS_GUILD_MESSAGE_FIELDS(F)                     \
  F(GuildMessageRecord, plain0, 0, 8, Plain)           \
  F(GuildMessageRecord, account8, 8, 8, Int64)         \
  F(GuildMessageRecord, plain16, 16, 16, Plain)        \
  F(GuildMessageRecord, text32, 32, 4, Text)           \
  F(GuildMessageRecord, plain36, 36, 8, Plain)         \
  F(GuildMessageRecord, text44, 44, 4, Text)           \
  F(GuildMessageRecord, account48, 48, 8, Int64)       \
  F(GuildMessageRecord, text56, 56, 4, Text)           \
  F(GuildMessageRecord, text60, 60, 4, Text)           \
  F(GuildMessageRecord, secondLevelCode, 64, 4, Int32) \
  F(GuildMessageRecord, plain68, 68, 24, Plain)        \
  F(GuildMessageRecord, text92, 92, 4, Text)           \
  F(GuildMessageRecord, text96, 96, 4, Text)           \
  F(GuildMessageRecord, plain100, 100, 8, Plain)       \
  F(GuildMessageRecord, text108, 108, 4, Text)         \
  F(GuildMessageRecord, text112, 112, 4, Text)         \
  F(GuildMessageRecord, plain116, 116, 28, Plain)      \
  F(GuildMessageRecord, firstLevelCode, 144, 4, Int32) \
  F(GuildMessageRecord, text148, 148, 4, Text)         \
  F(GuildMessageRecord, text152, 152, 4, Text)         \
  F(GuildMessageRecord, text156, 156, 4, Text)         \
  F(GuildMessageRecord, text160, 160, 4, Text)         \
  F(GuildMessageRecord, plain164, 164, 4, Plain)

#define KS_EVENT_FIELDS(F)                \
  F(EventRecord, plain0, 0, 44, Plain)    \
  F(EventRecord, text44, 44, 4, Text)     \
  F(EventRecord, text48, 48, 4, Text)     \
  F(EventRecord, text52, 52, 4, Text)     \
  F(EventRecord, text56, 56, 4, Text)     \
  F(EventRecord, eventType, 60, 4, Int32) \
  F(EventRecord, plain64, 64, 4, Plain)

#define KS_PLUGIN_MESSAGE_FIELDS(F)         \
  F(PluginMessageRecord, text0, 0, 4, Text) \
  F(PluginMessageRecord, text4, 4, 4, Text) \
  F(PluginMessageRecord, text8, 8, 4, Text) \
  F(PluginMessageRecord, replyText, 12, 4, Text)

namespace records_detail {
enum class FieldKind { Int64, Int32, Text, Block, Plain };
template <FieldKind K, class T>
constexpr bool kindMatches() {
  if constexpr (K == FieldKind::Int64) return std::is_same_v<T, int64_t>;
  if constexpr (K == FieldKind::Int32) return std::is_same_v<T, int32_t>;
  if constexpr (K == FieldKind::Text) return std::is_same_v<T, const char*>;
  if constexpr (K == FieldKind::Block) return std::is_same_v<T, const ByteBlock*>;
  return std::is_array_v<T>;
}
}  // namespace records_detail

#define KS_CHECK_FIELD(R, name, off, size, kind)                                                   \
  static_assert(offsetof(R, name) == (off), #R "." #name " offset");                               \
  static_assert(sizeof(R::name) == (size), #R "." #name " size");                                  \
  static_assert(records_detail::kindMatches<records_detail::FieldKind::kind, decltype(R::name)>(), \
                #R "." #name " kind");
#define KS_FIELD_SIZE(R, name, off, size, kind) +(size)

// The size checks of pointer fields take sizeof of a pointer on purpose.
KS_PRIVATE_MESSAGE_FIELDS(KS_CHECK_FIELD)  // NOLINT(bugprone-sizeof-expression)
KS_GROUP_MESSAGE_FIELDS(KS_CHECK_FIELD)    // NOLINT(bugprone-sizeof-expression)
KS_GUILD_MESSAGE_FIELDS(KS_CHECK_FIELD)
KS_EVENT_FIELDS(KS_CHECK_FIELD)
KS_PLUGIN_MESSAGE_FIELDS(KS_CHECK_FIELD)
// No gaps: the listed fields fill each record exactly.
static_assert(sizeof(PrivateMessageRecord) == 128 &&
                  128 == 0 KS_PRIVATE_MESSAGE_FIELDS(KS_FIELD_SIZE),
              "PrivateMessageRecord");
static_assert(sizeof(GroupMessageRecord) == 120 && 120 == 0 KS_GROUP_MESSAGE_FIELDS(KS_FIELD_SIZE),
              "GroupMessageRecord");
static_assert(sizeof(GuildMessageRecord) == 168 && 168 == 0 KS_GUILD_MESSAGE_FIELDS(KS_FIELD_SIZE),
              "GuildMessageRecord");
static_assert(sizeof(EventRecord) == 68 && 68 == 0 KS_EVENT_FIELDS(KS_FIELD_SIZE), "EventRecord");
static_assert(sizeof(PluginMessageRecord) == 16 && 16 == 0 KS_PLUGIN_MESSAGE_FIELDS(KS_FIELD_SIZE),
              "PluginMessageRecord");
#undef KS_CHECK_FIELD
#undef KS_FIELD_SIZE

// Deep copy of a host record: a new record on the process heap with every plain and
// integer byte copied, a fresh copy of each text (NUL included) and of each byte block
// (8 + n bytes); null pointers stay null. A null host record gives null. The host's record
// is only read. Out of memory is fatal. Release the copy with freeRecord.
PrivateMessageRecord* copyRecord(const PrivateMessageRecord* host);
GroupMessageRecord* copyRecord(const GroupMessageRecord* host);
GuildMessageRecord* copyRecord(const GuildMessageRecord* host);
EventRecord* copyRecord(const EventRecord* host);
PluginMessageRecord* copyRecord(const PluginMessageRecord* host);

// Frees every text and byte block of a copy made by copyRecord, then the copy; null is
// accepted. Never pass a host record.
void freeRecord(PrivateMessageRecord* copy);
void freeRecord(GroupMessageRecord* copy);
void freeRecord(GuildMessageRecord* copy);
void freeRecord(EventRecord* copy);
void freeRecord(PluginMessageRecord* copy);

}  // namespace ks

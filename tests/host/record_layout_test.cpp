// The five event records as the host lays them out, written down here on their own: each
// record's size and every field's offset, size and kind, as literal numbers. records.h
// checks its structs against its own field table; a field moved together with its row there
// passes those checks and fails here.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "host/records.h"

namespace ks {

namespace {

enum class Kind { Int64, Int32, Text, Block, Plain, Other };

const char* kindName(Kind k) {
  switch (k) {
    case Kind::Int64:
      return "signed 64-bit";
    case Kind::Int32:
      return "signed 32-bit";
    case Kind::Text:
      return "text";
    case Kind::Block:
      return "byte block";
    case Kind::Plain:
      return "plain";
    case Kind::Other:
      break;
  }
  return "other";
}

template <class T>
constexpr Kind kindOf() {
  if constexpr (std::is_same_v<T, int64_t>) return Kind::Int64;
  if constexpr (std::is_same_v<T, int32_t>) return Kind::Int32;
  if constexpr (std::is_same_v<T, const char*>) return Kind::Text;
  if constexpr (std::is_same_v<T, const ByteBlock*>) return Kind::Block;
  if constexpr (std::is_same_v<std::remove_extent_t<T>, unsigned char> && std::is_array_v<T>) {
    return Kind::Plain;
  }
  return Kind::Other;
}

// One field: where the host puts it (the literals) and where the struct has it.
struct Field {
  const char* name;
  size_t offset;
  size_t size;
  Kind kind;
  size_t structOffset;
  size_t structSize;
  Kind structKind;
};

struct Layout {
  const char* record;
  size_t size;
  size_t structSize;
  std::vector<Field> fields;
};

template <class T>
Field row(const char* name, size_t offset, size_t size, Kind kind, size_t structOffset) {
  return {name, offset, size, kind, structOffset, sizeof(T), kindOf<T>()};
}

// One row: the field's name, then its offset, size and kind in the host's layout.
#define KS_AT(R, field, off, bytes, kind) \
  row<decltype(R::field)>(#field, off, bytes, Kind::kind, offsetof(R, field))

const std::vector<Layout>& hostLayouts() {
  static const std::vector<Layout> layouts = {
      {"PrivateMessageRecord",
       128,
       sizeof(PrivateMessageRecord),
       {
           KS_AT(PrivateMessageRecord, account0, 0, 8, Int64),
           KS_AT(PrivateMessageRecord, account8, 8, 8, Int64),
           KS_AT(PrivateMessageRecord, plain16, 16, 52, Plain),
           KS_AT(PrivateMessageRecord, text68, 68, 4, Text),
           KS_AT(PrivateMessageRecord, plain72, 72, 4, Plain),
           KS_AT(PrivateMessageRecord, kindCode, 76, 4, Int32),
           KS_AT(PrivateMessageRecord, plain80, 80, 4, Plain),
           KS_AT(PrivateMessageRecord, subKindCode, 84, 4, Int32),
           KS_AT(PrivateMessageRecord, plain88, 88, 4, Plain),
           KS_AT(PrivateMessageRecord, block92, 92, 4, Block),
           KS_AT(PrivateMessageRecord, plain96, 96, 8, Plain),
           KS_AT(PrivateMessageRecord, text104, 104, 4, Text),
           KS_AT(PrivateMessageRecord, text108, 108, 4, Text),
           KS_AT(PrivateMessageRecord, block112, 112, 4, Block),
           KS_AT(PrivateMessageRecord, text116, 116, 4, Text),
           KS_AT(PrivateMessageRecord, plain120, 120, 8, Plain),
       }},
      {"GroupMessageRecord",
       120,
       sizeof(GroupMessageRecord),
       {
           KS_AT(GroupMessageRecord, fromAccount, 0, 8, Int64),
           KS_AT(GroupMessageRecord, selfAccount, 8, 8, Int64),
           KS_AT(GroupMessageRecord, plain16, 16, 8, Plain),
           KS_AT(GroupMessageRecord, groupNumber, 24, 8, Int64),
           KS_AT(GroupMessageRecord, text32, 32, 4, Text),
           KS_AT(GroupMessageRecord, text36, 36, 4, Text),
           KS_AT(GroupMessageRecord, plain40, 40, 32, Plain),
           KS_AT(GroupMessageRecord, text72, 72, 4, Text),
           KS_AT(GroupMessageRecord, messageText, 76, 4, Text),
           KS_AT(GroupMessageRecord, text80, 80, 4, Text),
           KS_AT(GroupMessageRecord, plain84, 84, 12, Plain),
           KS_AT(GroupMessageRecord, text96, 96, 4, Text),
           KS_AT(GroupMessageRecord, block100, 100, 4, Block),
           KS_AT(GroupMessageRecord, text104, 104, 4, Text),
           KS_AT(GroupMessageRecord, plain108, 108, 12, Plain),
       }},
      {"GuildMessageRecord",
       168,
       sizeof(GuildMessageRecord),
       {
           KS_AT(GuildMessageRecord, plain0, 0, 8, Plain),
           KS_AT(GuildMessageRecord, account8, 8, 8, Int64),
           KS_AT(GuildMessageRecord, plain16, 16, 16, Plain),
           KS_AT(GuildMessageRecord, text32, 32, 4, Text),
           KS_AT(GuildMessageRecord, plain36, 36, 8, Plain),
           KS_AT(GuildMessageRecord, text44, 44, 4, Text),
           KS_AT(GuildMessageRecord, account48, 48, 8, Int64),
           KS_AT(GuildMessageRecord, text56, 56, 4, Text),
           KS_AT(GuildMessageRecord, text60, 60, 4, Text),
           KS_AT(GuildMessageRecord, secondLevelCode, 64, 4, Int32),
           KS_AT(GuildMessageRecord, plain68, 68, 24, Plain),
           KS_AT(GuildMessageRecord, text92, 92, 4, Text),
           KS_AT(GuildMessageRecord, text96, 96, 4, Text),
           KS_AT(GuildMessageRecord, plain100, 100, 8, Plain),
           KS_AT(GuildMessageRecord, text108, 108, 4, Text),
           KS_AT(GuildMessageRecord, text112, 112, 4, Text),
           KS_AT(GuildMessageRecord, plain116, 116, 28, Plain),
           KS_AT(GuildMessageRecord, firstLevelCode, 144, 4, Int32),
           KS_AT(GuildMessageRecord, text148, 148, 4, Text),
           KS_AT(GuildMessageRecord, text152, 152, 4, Text),
           KS_AT(GuildMessageRecord, text156, 156, 4, Text),
           KS_AT(GuildMessageRecord, text160, 160, 4, Text),
           KS_AT(GuildMessageRecord, plain164, 164, 4, Plain),
       }},
      {"EventRecord",
       68,
       sizeof(EventRecord),
       {
           KS_AT(EventRecord, plain0, 0, 44, Plain),
           KS_AT(EventRecord, text44, 44, 4, Text),
           KS_AT(EventRecord, text48, 48, 4, Text),
           KS_AT(EventRecord, text52, 52, 4, Text),
           KS_AT(EventRecord, text56, 56, 4, Text),
           KS_AT(EventRecord, eventType, 60, 4, Int32),
           KS_AT(EventRecord, plain64, 64, 4, Plain),
       }},
      {"PluginMessageRecord",
       16,
       sizeof(PluginMessageRecord),
       {
           KS_AT(PluginMessageRecord, text0, 0, 4, Text),
           KS_AT(PluginMessageRecord, text4, 4, 4, Text),
           KS_AT(PluginMessageRecord, text8, 8, 4, Text),
           KS_AT(PluginMessageRecord, replyText, 12, 4, Text),
       }},
  };
  return layouts;
}

#undef KS_AT

TEST(RecordLayout, EveryFieldSitsWhereTheHostPutsIt) {
  for (const Layout& layout : hostLayouts()) {
    SCOPED_TRACE(layout.record);
    EXPECT_EQ(layout.structSize, layout.size) << "record size";
    for (const Field& f : layout.fields) {
      SCOPED_TRACE(f.name);
      EXPECT_EQ(f.structOffset, f.offset) << "offset";
      EXPECT_EQ(f.structSize, f.size) << "size";
      EXPECT_EQ(kindName(f.structKind), std::string(kindName(f.kind))) << "kind";
    }
  }
}

// The rows above are the whole record: they follow each other without a gap from offset 0 to
// the record's size, so no field of the host's layout is left out of the comparison.
TEST(RecordLayout, TheRowsCoverEachRecordWithoutAGap) {
  for (const Layout& layout : hostLayouts()) {
    SCOPED_TRACE(layout.record);
    size_t end = 0;
    for (const Field& f : layout.fields) {
      EXPECT_EQ(f.offset, end) << f.name << " does not start where the field before it ends";
      end = f.offset + f.size;
    }
    EXPECT_EQ(end, layout.size);
  }
}

}  // namespace

}  // namespace ks

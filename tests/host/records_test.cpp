// Event records: the deep copy owns every text and byte block it points to, keeps every
// other byte, and leaves the host's record exactly as it was.
#include "host/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/gbk_literal.h"
#include "base/text.h"

namespace ks {

namespace {

// A byte block as the host lays it out: word 1, length, bytes.
std::vector<unsigned char> byteBlock(std::initializer_list<unsigned char> bytes) {
  // A block is an 8-byte head and then the bytes: {7, 8, 9} makes 11 bytes with the words 1 and 3
  // in front.
  std::vector<unsigned char> b(8 + bytes.size());
  int32_t head[2] = {1, static_cast<int32_t>(bytes.size())};
  memcpy(b.data(), head, 8);
  std::copy(bytes.begin(), bytes.end(), b.begin() + 8);
  return b;
}

const ByteBlock* asBlock(const std::vector<unsigned char>& b) {
  // The result points into the vector, so the vector must outlive it and must not be resized
  // meanwhile.
  return reinterpret_cast<const ByteBlock*>(b.data());
}

template <class R>
void fillPlain(R* r) {
  // Each byte gets a value from its position, starting at A0 and wrapping to 0 at offset 96, so a
  // shifted or missed byte shows. Pointer fields get the pattern too, so every one must be set
  // before the record is copied.
  auto* p = reinterpret_cast<unsigned char*>(r);
  for (size_t i = 0; i < sizeof(R); i++) p[i] = static_cast<unsigned char>(0xA0 + i);
}

TEST(EventRecords, GroupCopyOwnsItsTextsAndBlocks) {
  GroupMessageRecord host;
  fillPlain(&host);
  const char message[] = "Kestrune";
  constexpr auto& other = KS_GBK("群名片");
  auto block = byteBlock({7, 8, 9});
  // The account and group numbers need more than 32 bits, so a copy of only the low half would
  // fail.
  host.fromAccount = 123456789012LL;
  host.selfAccount = -5;
  host.groupNumber = 987654321098LL;
  host.messageText = message;
  host.text32 = other;
  host.text36 = nullptr;
  host.text72 = other;
  host.text80 = nullptr;
  host.text96 = message;
  host.block100 = asBlock(block);
  host.text104 = nullptr;
  GroupMessageRecord before;
  // The snapshot is taken byte by byte, so the later memcmp also covers bytes that have no named
  // field.
  memcpy(&before, &host, sizeof host);

  GroupMessageRecord* copy = copyRecord(&host);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(memcmp(&before, &host, sizeof host), 0) << "host record changed";

  EXPECT_EQ(copy->fromAccount, 123456789012LL);
  EXPECT_EQ(copy->selfAccount, -5);
  EXPECT_EQ(copy->groupNumber, 987654321098LL);
  // The plain areas still hold the fill pattern, which shows that bytes without a meaning of their
  // own are carried over as well.
  EXPECT_EQ(memcmp(copy->plain16, host.plain16, sizeof host.plain16), 0);
  EXPECT_EQ(memcmp(copy->plain40, host.plain40, sizeof host.plain40), 0);
  EXPECT_EQ(memcmp(copy->plain84, host.plain84, sizeof host.plain84), 0);
  EXPECT_EQ(memcmp(copy->plain108, host.plain108, sizeof host.plain108), 0);
  EXPECT_NE(copy->messageText, message);
  EXPECT_STREQ(copy->messageText, "Kestrune");
  EXPECT_NE(copy->text32, other);
  EXPECT_STREQ(copy->text32, other);
  // Both host fields point to the same text. The copy must still hold two texts, so that each
  // field can be freed on its own.
  EXPECT_NE(copy->text72, copy->text32) << "each field gets its own copy";
  EXPECT_EQ(copy->text36, nullptr);
  EXPECT_EQ(copy->text80, nullptr);
  EXPECT_EQ(copy->text104, nullptr);
  ASSERT_NE(copy->block100, nullptr);
  EXPECT_NE(static_cast<const void*>(copy->block100), block.data());
  EXPECT_EQ(memcmp(copy->block100, block.data(), block.size()), 0);

  // The host changing its record afterwards does not reach the copy.
  host.fromAccount = 1;
  // Offset 8 is the first byte after the head, the 7 of the block.
  block[8] = 0;
  EXPECT_EQ(copy->fromAccount, 123456789012LL);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(copy->block100)[8], 7);
  freeRecord(copy);
}

// An empty block is not the same as no block: its head is copied and stays readable, while a null
// pointer stays null.
TEST(EventRecords, EmptyByteBlockStaysABlockOfEightBytes) {
  auto empty = byteBlock({});
  PrivateMessageRecord host{};
  host.block92 = asBlock(empty);
  host.block112 = nullptr;
  PrivateMessageRecord* copy = copyRecord(&host);
  ASSERT_NE(copy->block92, nullptr);
  EXPECT_EQ(copy->block92->totalSize(), 8u);
  EXPECT_EQ(copy->block92->one, 1);
  EXPECT_EQ(copy->block92->length, 0);
  EXPECT_EQ(copy->block112, nullptr);
  freeRecord(copy);
}

// A negative length counts as no bytes when sizes are worked out. Added as it is, -4 would give 8
// - 4 = 4, less than the head itself. The copy still keeps the stored -4 unchanged.
TEST(EventRecords, NegativeBlockLengthCopiesOnlyTheHeader) {
  std::vector<unsigned char> block(8);
  int32_t head[2] = {1, -4};
  memcpy(block.data(), head, 8);
  EXPECT_EQ(asBlock(block)->totalSize(), 8u);
  PrivateMessageRecord host{};
  host.block92 = asBlock(block);
  PrivateMessageRecord* copy = copyRecord(&host);
  ASSERT_NE(copy->block92, nullptr);
  EXPECT_NE(copy->block92, host.block92);
  EXPECT_EQ(copy->block92->totalSize(), 8u);
  EXPECT_EQ(copy->block92->one, 1);
  EXPECT_EQ(copy->block92->length, -4);
  freeRecord(copy);
}

// A block's two sizes: the bytes after the head, and the whole block with its head.
TEST(ByteBlocks, PayloadAndTotalSize) {
  const struct {
    int32_t length;
    int32_t payload;
    size_t total;
  } cases[] = {{0, 0, 8}, {3, 3, 11}, {-4, 0, 8}, {INT32_MIN, 0, 8}};
  for (const auto& c : cases) {
    // The buffer is sized from the expected payload and not from the length, so rows with a
    // negative length still have a whole head.
    std::vector<unsigned char> block(8 + static_cast<size_t>(c.payload));
    const int32_t head[2] = {1, c.length};
    memcpy(block.data(), head, 8);
    EXPECT_EQ(asBlock(block)->payloadSize(), c.payload) << c.length;
    EXPECT_EQ(asBlock(block)->totalSize(), c.total) << c.length;
  }
  // create writes the head itself and copies exactly three bytes; the total of 11 leaves no room
  // for a terminating zero.
  ByteBlock* made = ByteBlock::create("abc", 3);
  EXPECT_EQ(made->one, 1);
  EXPECT_EQ(made->payloadSize(), 3);
  EXPECT_EQ(made->totalSize(), 11u);
  EXPECT_EQ(memcmp(made->payload(), "abc", 3), 0);
  EXPECT_EQ(made->payload(), reinterpret_cast<const uint8_t*>(made) + 8);
  heapFree(made);
}

// Records whose pointers are all null are copied byte for byte and freed.
TEST(EventRecords, AllNullRecordsOfEveryKind) {
  PrivateMessageRecord p{};
  GroupMessageRecord g{};
  GuildMessageRecord u{};
  EventRecord e{};
  PluginMessageRecord m{};
  // One plain field is set in four of the records, so that a copy returning only zeros would fail
  // for them.
  p.kindCode = 166;
  g.groupNumber = 42;
  u.firstLevelCode = 3;
  e.eventType = 9;
  auto* pc = copyRecord(&p);
  auto* gc = copyRecord(&g);
  auto* uc = copyRecord(&u);
  auto* ec = copyRecord(&e);
  auto* mc = copyRecord(&m);
  // Comparing whole records works only because every pointer is null; a copied text would have a
  // new address and differ.
  EXPECT_EQ(memcmp(pc, &p, sizeof p), 0);
  EXPECT_EQ(memcmp(gc, &g, sizeof g), 0);
  EXPECT_EQ(memcmp(uc, &u, sizeof u), 0);
  EXPECT_EQ(memcmp(ec, &e, sizeof e), 0);
  EXPECT_EQ(memcmp(mc, &m, sizeof m), 0);
  freeRecord(pc);
  freeRecord(gc);
  freeRecord(uc);
  freeRecord(ec);
  freeRecord(mc);
}

TEST(EventRecords, NullHostRecordGivesNull) {
  // A bare nullptr has no record type, so the cast picks which record kind is meant. Freeing a
  // null record does nothing.
  EXPECT_EQ(copyRecord(static_cast<const GroupMessageRecord*>(nullptr)), nullptr);
  freeRecord(static_cast<GroupMessageRecord*>(nullptr));
}

// Every text and block field of every record kind is copied: the table of fields that
// drives the copy is checked against the field list itself, record by record.
template <class R>
void expectEveryPointerFieldCopied(std::initializer_list<size_t> textOffsets,
                                   std::initializer_list<size_t> blockOffsets) {
  R host{};
  auto* bytes = reinterpret_cast<unsigned char*>(&host);
  std::vector<std::string> texts;
  // Without the reserve, a growing vector would move its strings. Short strings keep their
  // characters inside the object, so the pointers already written into the record would dangle.
  texts.reserve(textOffsets.size());
  for (size_t off : textOffsets) {
    // Each text names its own offset, such as "t68", so a copy that swaps two fields is caught.
    texts.push_back(std::string(1, 't') += std::to_string(off));
    const char* p = texts.back().c_str();
    // Pointers are written as 4 bytes, so these offsets hold only for a 32-bit build.
    memcpy(bytes + off, &p, 4);
  }
  auto block = byteBlock({1, 2});
  // All block fields of a record share one host block, and each copied pointer must differ from
  // it.
  for (size_t off : blockOffsets) {
    const void* p = block.data();
    memcpy(bytes + off, &p, 4);
  }
  R before = host;
  R* copy = copyRecord(&host);
  auto* copied = reinterpret_cast<unsigned char*>(copy);
  size_t i = 0;
  for (size_t off : textOffsets) {
    const char* p;
    memcpy(&p, copied + off, 4);
    EXPECT_NE(p, texts[i].c_str()) << "offset " << off;
    EXPECT_STREQ(p, texts[i].c_str()) << "offset " << off;
    i++;
  }
  for (size_t off : blockOffsets) {
    const unsigned char* p;
    memcpy(&p, copied + off, 4);
    EXPECT_NE(p, block.data()) << "offset " << off;
    EXPECT_EQ(memcmp(p, block.data(), block.size()), 0) << "offset " << off;
  }
  EXPECT_EQ(memcmp(&before, &host, sizeof host), 0);
  freeRecord(copy);
}

TEST(EventRecords, EveryPointerFieldIsCopied) {
  // The offsets are written out by hand, apart from the table that drives the copy, so a field
  // missing from that table fails here. A new pointer field must be added to these lists, or
  // nothing checks it.
  expectEveryPointerFieldCopied<PrivateMessageRecord>({68, 104, 108, 116}, {92, 112});
  expectEveryPointerFieldCopied<GroupMessageRecord>({32, 36, 72, 76, 80, 96, 104}, {100});
  expectEveryPointerFieldCopied<GuildMessageRecord>(
      {32, 44, 56, 60, 92, 96, 108, 112, 148, 152, 156, 160}, {});
  expectEveryPointerFieldCopied<EventRecord>({44, 48, 52, 56}, {});
  expectEveryPointerFieldCopied<PluginMessageRecord>({0, 4, 8, 12}, {});
}

}  // namespace

}  // namespace ks

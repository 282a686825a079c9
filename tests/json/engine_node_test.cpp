// Node model: constructors, member maps (hash, growth, replacement), lists, retyping, copies,
// the text conversions and the number-to-text conversion.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "engine_test_util.h"
#include "json/engine/member_map.h"
#include "json/engine/node.h"
#include "json/engine/ptr_list.h"
#include "json/engine/text.h"

namespace ks {

namespace {

// Checks every member-map invariant of an object: chains, order, count, parents.
void expectMapConsistent(const JsonNode* obj) {
  // A failed ASSERT returns from this helper only; the calling test goes on with its next
  // statement.
  ASSERT_EQ(obj->kind, kJsonObject);
  const MemberMap* m = obj->map();
  // An object whose content was cleared has no map at all, which is a valid empty state with
  // nothing to check.
  if (m == nullptr) return;
  // The product is cut down to a whole number: 11 buckets at 0.75 give 8.25 and so 8, and 23 give
  // 17.25 and so 17.
  ASSERT_EQ(m->threshold, static_cast<int32_t>(static_cast<float>(m->bucketCount) * m->loadFactor));
  ASSERT_EQ(m->count, m->order->count);
  int32_t chained = 0;
  for (int32_t b = 0; b < m->bucketCount; b++) {
    for (const JsonNode* n = m->buckets[b]; n != nullptr; n = n->nextInBucket) {
      chained++;
      // Lookup searches one chain, so a node left in the wrong one after a rehash would still be
      // counted but no longer found by name.
      EXPECT_EQ(bucketOf(n->keyHash, m->bucketCount), b);
      EXPECT_EQ(n->keyHash, keyHash31(n->key, plat::lstrlenW(n->key)));
      // Counts the order slots that hold this node. Exactly one is allowed: zero would hide the
      // member from index access, two would write it twice.
      int32_t inOrder = 0;
      for (int32_t i = 0; i < m->order->count; i++) inOrder += m->order->items[i] == n;
      EXPECT_EQ(inOrder, 1);
      EXPECT_EQ(n->parent, obj);
    }
  }
  // Together with the single order slot per chained node and the equal counts above, this proves
  // that chains and order list hold the same nodes. A member missing from its chain shows up only
  // here.
  EXPECT_EQ(chained, m->count);
}

// Gives "ma" for 0, "mb" for 1 and so on. The result is two units long, which is why callers pass
// 2 as the name length.
std::u16string name(int i) {
  return u"m" + std::u16string(1, static_cast<char16_t>(u'a' + i));
}

TEST(JsonText, KeyHashAndBucket) {
  // Units are taken from last to first: 'b' gives 98, then 98 * 961 + 97 = 94275. Modulo 11 that
  // leaves 5, the bucket expected next.
  EXPECT_EQ(keyHash31(u"ab", 2), 94275);
  EXPECT_EQ(bucketOf(94275, 11), 5);
  EXPECT_EQ(keyHash31(u"a", 1), 97);
  EXPECT_EQ(keyHash31(u"", 0), 0);
  // Wrapping arithmetic and the sign bit: the bucket ignores the sign.
  const char16_t longName[] = u"\xFFFF\xFFFF\xFFFF\xFFFF\xFFFF";
  const int32_t h = keyHash31(longName, 5);
  // The remainder of a negative int is negative in C++, so the sign bit is masked off before the
  // division to keep the index in range.
  EXPECT_EQ(bucketOf(h, 23), static_cast<int32_t>((static_cast<uint32_t>(h) & 0x7FFFFFFF) % 23));
}

TEST_F(EngineTest, MapGrowsAt9thNameAndKeepsOrder) {
  Tree t;
  // The pointer is fetched once and read after each growth, so a rehash must change the map in
  // place and not replace it.
  MemberMap* m = t->map();
  EXPECT_EQ(m->bucketCount, 11);
  EXPECT_EQ(m->threshold, 8);
  EXPECT_FLOAT_EQ(m->loadFactor, 0.75f);
  EXPECT_EQ(m->order->capacity, 8);
  // (members added, bucket count, threshold) after each step
  struct Step {
    // A running total, not the number to add in this step.
    int added;
    int32_t buckets, threshold;
  } steps[] = {{8, 11, 8}, {9, 23, 17}, {17, 23, 17}, {18, 47, 35}, {36, 95, 71}};
  int added = 0;
  for (const Step& s : steps) {
    for (; added < s.added; added++) {
      // The second unit runs on past 'Z', up to 'd' for the 36th member; the names need only be
      // distinct.
      std::u16string n = u"k" + std::u16string(1, static_cast<char16_t>(u'A' + added));
      ASSERT_TRUE(putMember(t.get(), n.c_str(), static_cast<int32_t>(n.size()), newNull(t.get())));
    }
    EXPECT_EQ(m->bucketCount, s.buckets) << s.added;
    EXPECT_EQ(m->threshold, s.threshold) << s.added;
    expectMapConsistent(t.get());
  }
  // Position and name must lead to the same node after all the rehashes, as these rebuild the
  // chains but may not disturb the order.
  for (int i = 0; i < added; i++) {
    std::u16string n = u"k" + std::u16string(1, static_cast<char16_t>(u'A' + i));
    EXPECT_EQ(textOf(childAt(t.get(), i)->key), n);
    EXPECT_EQ(memberNamed(t.get(), n.c_str()), childAt(t.get(), i));
  }
}

TEST_F(EngineTest, ReplacingKeepsPlaceAndNameAndNeverRehashes) {
  Tree t;
  // Eight members bring the count exactly to the threshold, so one more new name would grow the
  // table.
  for (int i = 0; i < 8; i++) putMember(t.get(), name(i).c_str(), 2, newInt64(t.get(), i));
  const char16_t* firstKey = childAt(t.get(), 2)->key;
  JsonNode* fresh = newBool(t.get(), true);
  ASSERT_TRUE(putMember(t.get(), u"mc", 2, fresh));  // count is at the threshold: no rehash
  EXPECT_EQ(t->map()->bucketCount, 11);
  EXPECT_EQ(childCount(t.get()), 8);
  EXPECT_EQ(childAt(t.get(), 2), fresh);
  // This compares pointers, not texts: the new node takes over the stored name of the old one.
  EXPECT_EQ(fresh->key, firstKey);
  EXPECT_EQ(fresh->parent, t.get());
  expectMapConsistent(t.get());
  EXPECT_EQ(mapInsert(t->map(), u"mc", 2, newNull(t.get())), 1) << "replaced";
  freeNode(fresh);  // mapInsert leaves the old node to its caller
  // The name "mc" is read here after its former holder was freed, so it must have passed on to the
  // new Null.
  EXPECT_EQ(write(t.get()),
            u"{\"ma\":0,\"mb\":1,\"mc\":null,\"md\":3,\"me\":4,\"mf\":5,\"mg\":6,\"mh\":7}");
}

TEST_F(EngineTest, RemoveUnlinksAndKeepsTheRestInOrder) {
  Tree t;
  // Twelve members go past the first threshold, so removal is tried on a table that has already
  // been rehashed.
  for (int i = 0; i < 12; i++) putMember(t.get(), name(i).c_str(), 2, newInt64(t.get(), i));
  EXPECT_TRUE(removeMember(t.get(), u"mb"));
  EXPECT_FALSE(removeMember(t.get(), u"mb"));
  EXPECT_FALSE(removeMember(t.get(), u"MB")) << "lookups are case-sensitive";
  EXPECT_EQ(childCount(t.get()), 11);
  EXPECT_EQ(textOf(childAt(t.get(), 1)->key), u"mc");
  EXPECT_EQ(memberNamed(t.get(), u"mb"), nullptr);
  expectMapConsistent(t.get());

  // A member with the empty name (as "\u0000" decodes to) is found and unlinked alike.
  ASSERT_TRUE(putMember(t.get(), u"", 0, newNull(t.get())));
  // The empty name hashes to 0 and is a real name, to be told apart from a member that does not
  // exist.
  ASSERT_NE(memberNamed(t.get(), u""), nullptr);
  EXPECT_TRUE(removeMember(t.get(), u""));
  EXPECT_EQ(memberNamed(t.get(), u""), nullptr);
  EXPECT_EQ(childCount(t.get()), 11);
  expectMapConsistent(t.get());
  JsonNode* unnamed = newNull(t.get());
  ASSERT_TRUE(putMember(t.get(), nullptr, 0, unnamed));
  // A null name of length 0 is found under the empty name. mapRemove only unlinks, so the node is
  // still there to be freed below.
  EXPECT_TRUE(mapRemove(t->map(), u""));
  EXPECT_EQ(childCount(t.get()), 11);
  freeNode(unnamed);
}

// Names of every length up to 40 and of every kind of unit (ASCII, high bytes, 0xFFFF): each
// member's hash is keyHash31 of its name, and each is found again under it.
// keyHash31 as it is defined: the name's bytes from last to first, h = h * 961 + weight.
int32_t plainKeyHash(const std::u16string& name) {
  // Unsigned, so that overflow wraps by definition. The unit 0x4E2D weighs 78 * 31 + 45 = 2463; as
  // 961 is 31 * 31, the whole is a base-31 hash over single bytes.
  uint32_t h = 0;
  for (size_t i = name.size(); i-- > 0;) h = h * 961u + (name[i] >> 8) * 31u + (name[i] & 0xFFu);
  return static_cast<int32_t>(h);
}

TEST_F(EngineTest, MemberHashOfNamesOfAnyLengthIsKeyHash31) {
  Tree t;
  std::vector<std::u16string> names;
  // A fixed seed gives the same names on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  for (int len = 1; len <= 40; len++) {
    for (int k = 0; k < 3; k++) {
      std::u16string n;
      for (int i = 0; i < len; i++) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are dropped.
        const uint32_t r = seed >> 8;
        // No kind can yield a NUL, which would end the name early for c_str() readers: the second
        // starts at 1 and the third has 0xFF as its high byte. The cast cuts r to the unit's 16
        // bits.
        n += static_cast<char16_t>(k == 0 ? u'a' + r % 26 : k == 1 ? 1 + r % 0xFFFF : 0xFF00 | r);
      }
      names.push_back(n);
      ASSERT_TRUE(putMember(t.get(), n.c_str(), len, newInt64(t.get(), len)));
    }
  }
  expectMapConsistent(t.get());
  for (const std::u16string& n : names) {
    const JsonNode* m = memberNamed(t.get(), n.c_str());
    ASSERT_NE(m, nullptr);
    // The hash stored on insertion and the one computed by keyHash31 are each held against the
    // plain loop, so a mistake shared by both would still show.
    EXPECT_EQ(m->keyHash, plainKeyHash(n));
    EXPECT_EQ(keyHash31(n.c_str(), static_cast<int32_t>(n.size())), plainKeyHash(n));
  }
}

TEST_F(EngineTest, ChildAtFollowsInsertionOrder) {
  Tree t;
  // "z" goes in before "a" so that a sorted order could not pass for insertion order.
  putMember(t.get(), u"z", 1, newInt64(t.get(), 1));
  putMember(t.get(), u"a", 1, newInt64(t.get(), 2));
  EXPECT_EQ(textOf(childAt(t.get(), 0)->key), u"z");
  EXPECT_EQ(textOf(childAt(t.get(), 1)->key), u"a");
  EXPECT_EQ(childAt(t.get(), -1), nullptr);
  EXPECT_EQ(childAt(t.get(), 2), nullptr);
}

TEST_F(EngineTest, NullArgumentsGiveFailureValues) {
  EXPECT_EQ(kindOf(nullptr), -1);
  EXPECT_EQ(parentOf(nullptr), kNoParent);
  EXPECT_EQ(childCount(nullptr), 0);
  EXPECT_EQ(childAt(nullptr, 0), nullptr);
  EXPECT_EQ(memberNamed(nullptr, u"a"), nullptr);
  EXPECT_FALSE(truthOf(nullptr));
  // Sizes are in bytes and include the closing NUL, so even no text at all takes 2.
  EXPECT_EQ(stringBytes(nullptr).size(), 2);
  EXPECT_EQ(findMember(nullptr, u"a"), nullptr);
  // Index 0 and result 0 can be real answers, so the functions that return a number report failure
  // as -1.
  EXPECT_EQ(mapInsert(nullptr, u"a", 1, nullptr), -1);
  EXPECT_FALSE(mapRemove(nullptr, u"a"));
  EXPECT_EQ(getOrAddMember(nullptr, u"a", 1), nullptr);
  EXPECT_FALSE(putMember(nullptr, u"a", 1, nullptr));
  EXPECT_FALSE(removeMember(nullptr, u"a"));
  EXPECT_FALSE(appendChild(nullptr, nullptr));
  EXPECT_EQ(getOrExtendItem(nullptr, 0), nullptr);
  EXPECT_FALSE(makeObject(nullptr, 0));
  EXPECT_FALSE(makeArray(nullptr, 0));
  EXPECT_EQ(deepCopy(nullptr), nullptr);
  EXPECT_EQ(newNull(nullptr), nullptr);
  // Calls without a result pass simply by returning.
  clearContent(nullptr);
  freeNode(nullptr);
  EXPECT_EQ(listAppend(nullptr, nullptr), -1);
  EXPECT_EQ(listGet(nullptr, 0), nullptr);
  EXPECT_EQ(listInsertAt(nullptr, 0, nullptr), -1);
  EXPECT_FALSE(listRemoveAt(nullptr, 0));
  EXPECT_FALSE(listRemoveItem(nullptr, nullptr));
  listReplaceItem(nullptr, nullptr, nullptr);
  listFree(nullptr);
  EXPECT_EQ(heapCopyUnits(u"a", 1, nullptr), nullptr);
  // Zero units give null even with a valid heap, so null does not always mean that memory ran out.
  EXPECT_EQ(heapCopyUnits(u"a", 0, JsonHeap), nullptr);
}

TEST_F(EngineTest, ListGrowsTo2nPlus1AndShifts) {
  PtrList* l = listCreate(JsonHeap, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->capacity, 8);
  // Only the addresses matter, as distinct pointers to store; the values are not read.
  static int items[40];
  std::vector<int32_t> caps;
  for (int i = 0; i < 40; i++) {
    EXPECT_EQ(listAppend(l, &items[i]), i);
    // Notes a capacity only when it changes, which leaves the growth sequence 8, 17, 35, 71.
    if (caps.empty() || caps.back() != l->capacity) caps.push_back(l->capacity);
  }
  EXPECT_EQ(caps, (std::vector<int32_t>{8, 17, 35, 71}));
  // The list now has 41 entries, with the same pointer in slot 0 and in slot 40. Index 42 lies
  // beyond the end and is refused.
  EXPECT_EQ(listInsertAt(l, 0, &items[39]), 0);
  EXPECT_EQ(listInsertAt(l, 42, &items[0]), -1);
  EXPECT_EQ(listGet(l, 1), &items[0]);
  EXPECT_TRUE(listRemoveItem(l, &items[39]));  // the first slot holding it
  EXPECT_EQ(listGet(l, 0), &items[0]);
  // Removing slot 0 moved the second copy from slot 40 down to 39.
  EXPECT_EQ(listGet(l, 39), &items[39]);
  EXPECT_TRUE(listRemoveAt(l, 39));
  EXPECT_EQ(l->count, 39);
  // The vacated slot is cleared, so no stale pointer stays behind the count. Index 39 now equals
  // the count and cannot be removed again.
  EXPECT_EQ(l->items[39], nullptr);
  EXPECT_FALSE(listRemoveAt(l, 39));
  listReplaceItem(l, &items[5], &items[6]);
  EXPECT_EQ(listGet(l, 5), &items[6]);
  listFree(l);

  // A list made with a count starts with that many slots in use, all null, so null from listGet
  // need not mean a bad index.
  PtrList* sized = listCreate(JsonHeap, 10, 8);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->count, 10);
  EXPECT_EQ(sized->capacity, 20);
  EXPECT_EQ(listGet(sized, 9), nullptr);
  listFree(sized);
  EXPECT_EQ(listCreate(JsonHeap, -1), nullptr);
  EXPECT_EQ(listCreate(JsonHeap, 0, -1), nullptr);
}

TEST_F(EngineTest, RetypingLosesContentAndKeepsKind) {
  Tree t;
  ASSERT_EQ(parse(t.get(), u"{\"s\":\"text\",\"o\":{\"x\":1}}"), kParseOk);
  JsonNode* s = memberNamed(t.get(), u"s");
  JsonNode* m = getOrAddMember(s, u"inner", 5);  // a String becomes an Object
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(kindOf(s), kJsonObject);
  EXPECT_EQ(kindOf(m), kJsonNull);
  EXPECT_EQ(m->parent, s);
  EXPECT_EQ(childCount(s), 1);

  JsonNode* o = memberNamed(t.get(), u"o");
  clearContent(o);
  EXPECT_EQ(kindOf(o), kJsonObject);
  EXPECT_EQ(childCount(o), 0);
  EXPECT_EQ(o->map(), nullptr);
  EXPECT_EQ(textOf(o->key), u"o");
  EXPECT_EQ(write(t.get()), u"{\"s\":{\"inner\":null},\"o\":{}}");
  // Writers make the missing container on first insertion.
  ASSERT_TRUE(putMember(o, u"y", 1, newInt64(o, 2)));
  EXPECT_EQ(o->map()->bucketCount, 11);

  JsonNode* item = getOrExtendItem(o, 3);  // an Object becomes an Array of four Nulls
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(kindOf(o), kJsonArray);
  EXPECT_EQ(childCount(o), 4);
  EXPECT_EQ(childAt(o, 3), item);
  EXPECT_EQ(getOrExtendItem(o, -1), nullptr);
  EXPECT_EQ(getOrExtendItem(o, 1), childAt(o, 1));
  EXPECT_EQ(childCount(o), 4);
  EXPECT_EQ(write(o), u"[null,null,null,null]");
}

TEST_F(EngineTest, ConstructorsAndNumberTexts) {
  Tree t;
  // The nodes are made with the tree as argument but are not linked into it: their parent is null,
  // and so each is freed by hand in the loop. A given number text is kept as it is, "007"
  // included, while an empty one falls back to the formatted value.
  struct Case {
    JsonNode* node;
    int32_t kind;
    std::u16string text;  // numText, or the String's text
  } cases[] = {
      {newInt64(t.get(), -42), kJsonInt64, u"-42"},
      {newInt64(t.get(), 7, Utf16ByteView::ofText(u"007")), kJsonInt64, u"007"},
      {newInt64(t.get(), 7, Utf16ByteView::ofText(u"")), kJsonInt64, u"7"},
      {newDouble(t.get(), 0.1), kJsonDouble, u"0.1"},
      {newDouble(t.get(), 1.5, Utf16ByteView::ofText(u"1.50")), kJsonDouble, u"1.50"},
      {newBool(t.get(), 2), kJsonBool, u"true"},
      {newBool(t.get(), 0), kJsonBool, u"false"},
      {newString(t.get(), u"abc", 2), kJsonString, u"ab"},
      {newString(t.get(), u"abc", 0), kJsonString, u""},
      {newStringFrom(t.get(), Utf16ByteView(u"xy\0z", 8)), kJsonString, u"xy"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(c.node->kind, c.kind);
    EXPECT_EQ(c.node->parent, nullptr);
    // Strings keep their text in the value; numbers and booleans show theirs through numText.
    EXPECT_EQ(textOf(c.kind == kJsonString ? c.node->text() : c.node->numText), c.text);
    freeNode(c.node);
  }
}

// The shorter of fixed and exponent form wins: 123456789012345683968 has 21 characters against 22
// for 1.2345678901234568e+20, while 1e21 would need 22 digits and so stays "1e+21".
TEST(JsonText, FormatDoubleIsShortestRoundTrip) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {100, "100"},
      {1.5, "1.5"},
      {-0.0, "-0"},
      {1e21, "1e+21"},
      {5e-324, "5e-324"},
      {123456789012345680000.0, "123456789012345683968"},  // fixed form when not longer
      {1.1408855402054065e+30, "1.1408855402054065e+30"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const Case& c : cases) {
    char buf[kNumberTextMax];
    // The returned length leaves out the closing NUL, which the string comparison then relies on.
    EXPECT_EQ(formatDouble(c.v, buf), static_cast<int>(strlen(c.text)));
    EXPECT_STREQ(buf, c.text);
    char16_t wide[kNumberTextMax];
    EXPECT_EQ(formatDoubleUtf16(c.v, wide), static_cast<int>(strlen(c.text)));
    EXPECT_EQ(std::u16string(wide), std::u16string(c.text, c.text + strlen(c.text)));
  }
  char buf[kNumberTextMax];
  // The magnitude of this value is one more than an int64_t can hold, so negating it before
  // printing would overflow.
  formatInt64(INT64_MIN, buf);
  EXPECT_STREQ(buf, "-9223372036854775808");
}

TEST_F(EngineTest, DeepCopyRebuildsNumbersFromValues) {
  Tree t;
  ASSERT_EQ(parse(t.get(),
                  u"{\"d\":1.50,\"i\":007,\"b\":true,\"s\":\"x\",\"a\":[1,{\"k\":[]}],\"n\":null}"),
            kParseOk);
  EXPECT_EQ(textOf(memberNamed(t.get(), u"d")->numText), u"1.50");
  JsonNode* c = deepCopy(t.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent, nullptr);
  EXPECT_EQ(write(c),
            u"{\"d\":1.5,\"i\":7,\"b\":true,\"s\":\"x\",\"a\":[1,{\"k\":[]}],\"n\":null}");
  expectMapConsistent(c);
  JsonNode* a = memberNamed(c, u"a");
  EXPECT_EQ(childAt(a, 1)->parent, a);
  EXPECT_EQ(write(t.get()),
            u"{\"d\":1.50,\"i\":007,\"b\":true,\"s\":\"x\",\"a\":[1,{\"k\":[]}],\"n\":null}");
  freeNode(c);
}

TEST_F(EngineTest, TruthOfAndStringBytes) {
  Tree t;
  // 4294967296 is 2^32, whose low 32 bits are all zero, so a test of that half alone would call it
  // false. Doubles are judged by size with a small tolerance: 0.00000001 counts as zero, -0.000001
  // does not. A String is false even when it reads "true".
  struct Case {
    JsonNode* node;
    bool truth;
  } cases[] = {
      {newInt64(t.get(), 4294967296LL), true},
      {newInt64(t.get(), 0), false},
      {newDouble(t.get(), 0.00000001), false},
      {newDouble(t.get(), -0.000001), true},
      {newBool(t.get(), true), true},
      {newString(t.get(), u"true", 4), false},
      {newNull(t.get()), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truthOf(c.node), c.truth);
    freeNode(c.node);
  }
  JsonNode* s = newString(t.get(), u"ab", 2);
  Utf16ByteString b = stringBytes(s);
  EXPECT_EQ(b.size(), 6);
  // The explicit length of 3 brings the closing NUL into the comparison.
  EXPECT_EQ(std::u16string(b.units(), 3), std::u16string(u"ab\0", 3));
  freeNode(s);
  JsonNode* empty = newString(t.get(), nullptr, 0);
  EXPECT_EQ(stringBytes(empty).size(), 2);
  freeNode(empty);
}

TEST(JsonText, CodePage936Conversions) {
  // This test has no fixture, so it makes the heap that the conversions below allocate from.
  createJsonHeap();
  Utf16ByteString e = gbkToUtf16("");
  EXPECT_EQ(e.size(), 2);
  EXPECT_EQ(e.units()[0], 0);
  Utf16ByteString ab = gbkToUtf16("ab");
  EXPECT_EQ(ab.size(), 6);
  EXPECT_EQ(gbkToUtf16(nullptr).size(), 2);
  // Narrow literals are code page 936 in this build.
  Utf16ByteString zh = gbkToUtf16(KS_GBK("中文 ok"));
  EXPECT_EQ(std::u16string(zh.units(), zh.length()), u"中文 ok");
  // Two Chinese characters, a space and two letters are 5 units, though 7 bytes in code page 936;
  // the last 2 bytes are the NUL.
  EXPECT_EQ(zh.size(), 2 * 5 + 2);

  // The result is a bare heap block that belongs to the caller, unlike the owning objects used
  // around it.
  char16_t* h = gbkToHeapUtf16(KS_GBK("收发信息"), JsonHeap);
  EXPECT_EQ(textOf(h), u"收发信息");
  plat::HeapFree(JsonHeap, 0, h);

  HeapText back(utf16ToGbk(u"收发信息 x"));
  EXPECT_STREQ(back.get(), KS_GBK("收发信息 x"));
  HeapText none(utf16ToGbk(nullptr));
  EXPECT_STREQ(none.get(), "");
  // Characters code page 936 cannot hold become '?'.
  HeapText lost(utf16ToGbk(u"a\u0E01b"));
  EXPECT_STREQ(lost.get(), "a?b");
  // Exactly size / 2 units are converted; the text ends at its first NUL.
  HeapText counted(utf16BytesToGbk(Utf16ByteView(u"ab\0cd", 6)));
  EXPECT_STREQ(counted.get(), "ab");
  // Five bytes hold two whole units; the odd byte is ignored.
  HeapText odd(utf16BytesToGbk(Utf16ByteView(u"abc", 5)));
  EXPECT_STREQ(odd.get(), "ab");
  HeapText zero(utf16BytesToGbk(Utf16ByteView(u"abc", 0)));
  EXPECT_STREQ(zero.get(), "");

  // The 12 bytes cover all six units of the literal, its own NUL included, but the copy stops at
  // the first NUL.
  char16_t* copy = heapCopyText(Utf16ByteView(u"ab\0cd", 12), JsonHeap);
  EXPECT_EQ(textOf(copy), u"ab");
  plat::HeapFree(JsonHeap, 0, copy);
  // The view ends after "abc", so the count stops at 3 without reading on to find a NUL.
  EXPECT_EQ(textUnits(Utf16ByteView(u"abcd", 6)), 3) << "no NUL within the bytes";
}

}  // namespace

}  // namespace ks

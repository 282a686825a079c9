// Navigation and enumeration: kinds, counts, names, member lists, children and the
// references handed out by GetParent, GetMember, GetItem, GetNode and Clone.
#include "base/gbk_literal.h"
#include "tests/json/document_test_util.h"

namespace ks {

namespace {

using JsonNav = DocumentTest;

// Misses report kind -1 and count 0, while a stored null is kind 0 and exists, so the two stay
// distinct. Indexes also work on objects by member position: o[1] is b.
TEST_F(JsonNav, KindCountExists) {
  load(R"({"a":null,"s":"x","o":{"a":1,"b":2},"l":[1,[2,3]],"e":{}})");
  const struct {
    const char* path;
    int32_t kind;
    int32_t count;
    // The flag is separate from kind because of the empty path: GetKind and GetCount take it as
    // the root (6 and 5 members), yet Exists answers false for it.
    bool exists;
  } rows[] = {
      {"a", 0, 0, true},     {"b", -1, 0, false},     {"s", 4, 0, true},
      {"o", 6, 2, true},     {"o[1]", 2, 0, true},    {"l", 5, 2, true},
      {"l[1]", 5, 2, true},  {"l[1][1]", 2, 0, true}, {"l[2]", -1, 0, false},
      {"l[]", -1, 0, false}, {"s[0]", -1, 0, false},  {"e", 6, 0, true},
      {"", 6, 5, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(doc.GetKind(r.path), r.kind) << r.path;
    EXPECT_EQ(doc.GetCount(r.path), r.count) << r.path;
    EXPECT_EQ(doc.Exists(r.path), r.exists) << r.path;
  }
  EXPECT_EQ(doc.GetKindUtf16(u16(u"o")), 6);
  EXPECT_EQ(doc.GetCountUtf16(u16(u"l")), 2);
  EXPECT_TRUE(doc.ExistsUtf16(u16(u"l[1][0]")));
  EXPECT_FALSE(doc.ExistsUtf16({}));
  EXPECT_FALSE(doc.Exists(nullptr));
  // The lookups of b and l[2] above failed; unchanged text shows that asking for a path does not
  // create it.
  EXPECT_EQ(json(), R"({"a":null,"s":"x","o":{"a":1,"b":2},"l":[1,[2,3]],"e":{}})");
}

TEST_F(JsonNav, GetName) {
  load(KS_GBK(R"({"a":{"b":1},"l":[1],"名":2})"));
  EXPECT_EQ(take(doc.GetName("a.b")), "b");
  // An array item, the root and a failed lookup all yield an empty name, so an empty result does
  // not tell these cases apart.
  EXPECT_EQ(take(doc.GetName("l[0]")), "");
  EXPECT_EQ(take(doc.GetName()), "");
  EXPECT_EQ(take(doc.GetName("missing")), "");
  EXPECT_EQ(take(doc.GetName(KS_GBK("名"))), KS_GBK("名"));
  EXPECT_EQ(units(doc.GetNameUtf16(u16(u"名"))), u"名");
  Utf16ByteString none = doc.GetNameUtf16(u16(u"l[0]"));
  // The size is in bytes and counts the closing zero unit, so an empty UTF-16 string has size 2,
  // not 0.
  EXPECT_EQ(none.size(), 2);
  JsonNodeRef b = doc.GetNode("a.b");
  EXPECT_EQ(take(b.GetName()), "b");
}

TEST_F(JsonNav, GetMemberNames) {
  load(R"({"b":1,"a":2,"l":[1],"gone":{"x":1}})");
  JsonTextArray names;
  // A null path addresses the root. Names come in source order, b before a, not sorted.
  EXPECT_EQ(doc.GetMemberNames(nullptr, &names), 4);
  ASSERT_EQ(names.size(), 4);
  EXPECT_STREQ(names[0], "b");
  EXPECT_STREQ(names[1], "a");
  EXPECT_STREQ(names[3], "gone");
  // Values that have no member map leave the array as it was.
  for (const char* path : {"l", "b", "missing"}) {
    EXPECT_EQ(doc.GetMemberNames(path, &names), 0) << path;
    EXPECT_EQ(names.size(), 4) << path;
  }
  JsonDocument empty;
  empty.LoadText("{}");
  // An object loaded as {} has no member map yet, so it behaves like a non-object here and the
  // four old names remain. A return of 0 therefore says nothing about the array's content.
  EXPECT_EQ(empty.GetMemberNames(nullptr, &names), 0);
  EXPECT_EQ(names.size(), 4);
  // An object whose members were all removed still has its map: the array is emptied.
  EXPECT_TRUE(doc.RemoveMember("gone", "x"));
  EXPECT_EQ(doc.GetMemberNames("gone", &names), 0);
  EXPECT_EQ(names.size(), 0);

  JsonUtf16Array wide;
  load(KS_GBK(R"({"名":1,"b":2})"));
  EXPECT_EQ(doc.GetMemberNamesUtf16({}, &wide), 2);
  ASSERT_EQ(wide.size(), 2);
  EXPECT_EQ(units(wide[0]), u"名");
  // One unit of two bytes plus the two-byte terminator.
  EXPECT_EQ(wide[0].size(), 4);
  EXPECT_EQ(doc.GetMemberNamesUtf16(u16(u"b"), &wide), 0);
  EXPECT_EQ(wide.size(), 2);
  // The array is optional; without it the call only counts.
  EXPECT_EQ(doc.GetMemberNames(nullptr, nullptr), 2);
}

TEST_F(JsonNav, GetChildren) {
  load(R"({"l":[1,2,3],"o":{"x":"a","y":"b"},"e":[],"s":"t"})");
  JsonRefArray refs;
  EXPECT_EQ(doc.GetChildren("l", &refs), 3);
  ASSERT_EQ(refs.size(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(refs[i].GetInt(), i + 1);
    // Each reference is handed out with its lock already set up.
    EXPECT_EQ(refs[i].IsLockSetUp(), 1);
  }
  const int32_t first = refs[0].GetNodeHandle();
  // The empty array e counts as a failure here: refs keeps its three entries, so callers must go
  // by the returned count and not by the array's size.
  for (const char* path : {"e", "s", "missing"}) {
    EXPECT_EQ(doc.GetChildren(path, &refs), 0) << path;
    ASSERT_EQ(refs.size(), 3) << path;
    EXPECT_EQ(refs[0].GetNodeHandle(), first) << "the old references stay";
  }
  EXPECT_EQ(doc.GetChildrenUtf16(u16(u"o"), &refs), 2);
  ASSERT_EQ(refs.size(), 2);
  EXPECT_EQ(take(refs[1].GetText()), "b");
  EXPECT_EQ(take(refs[1].GetName()), "y");
  // References point into the tree, so a write through one shows in the document. The null path
  // means the referenced node itself.
  EXPECT_TRUE(refs[0].SetInt(nullptr, 9));
  EXPECT_EQ(json("o"), R"({"x":9,"y":"b"})");
}

TEST_F(JsonNav, HandedOutReferences) {
  load(R"({"a":{"b":1},"x":1,"y":2,"l":[5,6]})");
  JsonNodeRef parent = doc.GetParent("a.b");
  EXPECT_TRUE(parent.HasValue());
  // Handles are compared because each call hands out a separate reference object; equal handles
  // mean the same node.
  EXPECT_EQ(parent.GetNodeHandle(), doc.GetNode("a").GetNodeHandle());
  EXPECT_FALSE(doc.GetParent().HasValue());
  EXPECT_FALSE(doc.GetParentUtf16(u16(u"nothing")).HasValue());
  EXPECT_EQ(doc.GetParentUtf16(u16(u"l[1]")).GetCount(), 2);

  // Positions on an object follow member order: a is 0, x is 1, y is 2 and l is 3, which makes 4
  // the first index out of range.
  EXPECT_EQ(take(doc.GetItem(nullptr, 2).GetName()), "y");
  EXPECT_FALSE(doc.GetItem(nullptr, 4).HasValue());
  EXPECT_FALSE(doc.GetItem(nullptr, -1).HasValue());
  EXPECT_EQ(doc.GetItemUtf16(u16(u"l"), 1).GetInt(), 6);
  EXPECT_FALSE(doc.GetItem("a.b", 0).HasValue());

  EXPECT_EQ(doc.GetMember(nullptr, "y").GetInt(), 2);
  EXPECT_FALSE(doc.GetMember(nullptr, "Y").HasValue());
  // Member names match by case, and an array has no named members, so "0" is not taken as an
  // index.
  EXPECT_FALSE(doc.GetMember("l", "0").HasValue());
  EXPECT_EQ(doc.GetMemberUtf16(u16(u"a"), u16(u"b")).GetInt(), 1);
  EXPECT_EQ(json(), R"({"a":{"b":1},"x":1,"y":2,"l":[5,6]})") << "readers created nothing";

  load("{}");
  // Unlike GetMember and GetItem, GetNode creates what the path lacks: a becomes an object and b a
  // null.
  JsonNodeRef made = doc.GetNode("a.b");
  EXPECT_TRUE(made.HasValue());
  EXPECT_EQ(made.GetKind(), 0);
  EXPECT_EQ(json(), R"({"a":{"b":null}})");
  // Creating c[1] makes c an array and fills position 0 with null so that index 1 can exist.
  EXPECT_TRUE(doc.GetNodeUtf16(u16(u"c[1]")).SetText(nullptr, "v"));
  EXPECT_EQ(json(), R"({"a":{"b":null},"c":[null,"v"]})");
  EXPECT_EQ(doc.GetNode(nullptr).GetNodeHandle(), doc.GetNodeHandle());
}

TEST_F(JsonNav, CloneIsIndependent) {
  load(R"({"a":{"n":1.50,"l":[1]}})");
  JsonNodeRef copy = doc.Clone("a");
  ASSERT_TRUE(copy.HasValue());
  EXPECT_FALSE(copy.GetParent().HasValue());
  // The copy writes 1.5 while the source keeps its spelling 1.50, so a clone equals its source in
  // value but not always in text.
  EXPECT_EQ(ks::json(copy), R"({"n":1.5,"l":[1]})");
  EXPECT_TRUE(copy.SetInt("n", 2));
  EXPECT_EQ(json(), R"({"a":{"n":1.50,"l":[1]}})");
  JsonDocument owner;  // adopts the copy and frees it
  // A reference does not free its node, and a clone hangs in no tree, so a document has to take it
  // over or it would leak.
  owner.SetNodeHandle(copy.GetNodeHandle());
  // Cloning a path that does not exist first adds it to the source as null, then copies that null.
  JsonNodeRef made = doc.CloneUtf16(u16(u"b"));
  EXPECT_EQ(json(), R"({"a":{"n":1.50,"l":[1]},"b":null})") << "the path is created";
  JsonDocument owner2;
  owner2.SetNodeHandle(made.GetNodeHandle());
  EXPECT_EQ(ks::json(owner2), "null");
}

}  // namespace

}  // namespace ks

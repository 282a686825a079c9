// Structure editing: adding, inserting, copying from a source, removing, clearing, retyping,
// merging and sorting.
#include "base/gbk_literal.h"
#include "tests/json/document_test_util.h"

namespace ks {

namespace {

using JsonEdit = DocumentTest;

// Results here and in the next tests show what a new value of each kind looks like: 0 is null, 1
// and 2 are the number 0, 3 is false, 4 is an empty text, 5 an empty array and 6 an empty object.
// Kinds outside 0 to 6 are refused.
TEST_F(JsonEdit, AddMemberReplacesInPlace) {
  load("{}");
  JsonNodeRef x = doc.AddMember(nullptr, "x", 5);
  EXPECT_TRUE(x.HasValue());
  EXPECT_EQ(x.GetKind(), 5);
  EXPECT_EQ(json(), R"({"x":[]})");
  doc.AddMember(nullptr, "y", 2);
  // The old array is replaced by null, but x keeps its place before y.
  JsonNodeRef again = doc.AddMember(nullptr, "x");  // kind omitted: null
  EXPECT_EQ(again.GetKind(), 0);
  EXPECT_EQ(json(), R"({"x":null,"y":0})");
  EXPECT_FALSE(doc.AddMember(nullptr, "z", 7).HasValue());
  // The path is walked before the kind is checked, so a refused call still leaves p and q behind.
  EXPECT_FALSE(doc.AddMemberUtf16(u16(u"p.q"), u16(u"z"), -1).HasValue());
  EXPECT_EQ(json(), R"({"x":null,"y":0,"p":{"q":null}})") << "only the path was created";
  // The q left as null above becomes an object here so that it can take the member.
  EXPECT_TRUE(doc.AddMemberUtf16(u16(u"p.q"), u16(u"名"), 4).HasValue());
  EXPECT_EQ(json(), KS_GBK(R"({"x":null,"y":0,"p":{"q":{"名":""}}})"));
}

// With two members, index 2 appends, while 3 and -1 are refused. For a name that already exists
// the index does not matter: y at index 5 is replaced where it stands.
TEST_F(JsonEdit, InsertMemberPositions) {
  const struct {
    int32_t index;
    const char* name;
    bool made;
    const char* json;
  } rows[] = {
      {0, "z", true, R"({"z":null,"x":1,"y":2})"}, {1, "z", true, R"({"x":1,"z":null,"y":2})"},
      {2, "z", true, R"({"x":1,"y":2,"z":null})"}, {3, "z", false, R"({"x":1,"y":2})"},
      {5, "z", false, R"({"x":1,"y":2})"},         {-1, "z", false, R"({"x":1,"y":2})"},
      {5, "y", true, R"({"x":1,"y":null})"},  // an existing name: replaced in place
  };
  for (const auto& r : rows) {
    load(R"({"x":1,"y":2})");
    EXPECT_EQ(doc.InsertMember(nullptr, r.index, r.name, 0).HasValue(), r.made) << r.index;
    EXPECT_EQ(json(), r.json) << r.index << r.name;
  }
  // Insert into a full map (8 members) that must grow, then look every name up again.
  load(R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8})");
  // Growing and shifting the members must not break the lookup by name, so both a shifted member
  // (h) and the new one are looked up afterwards.
  EXPECT_TRUE(doc.InsertMemberUtf16({}, 3, u16(u"new"), 2).HasValue());
  EXPECT_EQ(json(), R"({"a":1,"b":2,"c":3,"new":0,"d":4,"e":5,"f":6,"g":7,"h":8})");
  EXPECT_EQ(doc.GetInt("h"), 8);
  EXPECT_TRUE(doc.Exists("new"));
  load(R"({"s":"text"})");
  // The target holds a text, which is dropped: the value becomes an object to take the member.
  EXPECT_TRUE(doc.InsertMember("s", 0, "m", 3).HasValue());
  EXPECT_EQ(json(), R"({"s":{"m":false}})");
}

TEST_F(JsonEdit, AppendAndInsertNew) {
  load("[1,2]");
  EXPECT_TRUE(doc.InsertNew(nullptr, 0, 0).HasValue());
  EXPECT_EQ(json(), "[null,1,2]");
  // An index equal to the item count appends; with four items, 5 is refused below.
  EXPECT_TRUE(doc.InsertNewUtf16({}, 3, 6).HasValue());
  EXPECT_EQ(json(), "[null,1,2,{}]");
  EXPECT_FALSE(doc.InsertNew(nullptr, 5).HasValue());
  EXPECT_FALSE(doc.InsertNew(nullptr, -1).HasValue());
  EXPECT_FALSE(doc.AppendNew(nullptr, 9).HasValue());
  EXPECT_EQ(json(), "[null,1,2,{}]");
  JsonNodeRef last = doc.AppendNew(nullptr, 4);
  // The returned reference points at the new item in the document, so a write through it changes
  // the document.
  EXPECT_TRUE(last.SetText(nullptr, "end"));
  EXPECT_EQ(json(), R"([null,1,2,{},"end"])");
  load(R"({"s":"text"})");
  // As with members, a value of another kind is turned into an array first, and a missing path is
  // created.
  EXPECT_TRUE(doc.AppendNew("s").HasValue());
  EXPECT_EQ(json(), R"({"s":[null]})");
  EXPECT_TRUE(doc.AppendNewUtf16(u16(u"t"), 1).HasValue());
  EXPECT_EQ(json(), R"({"s":[null],"t":[0]})");
}

class JsonCopy : public DocumentTest {
 protected:
  // The copy tests share two sources: a document whose root is the number 5, and a reference that
  // holds no value.
  void SetUp() override {
    five.LoadText("5");
    none = JsonNodeRef();
  }
  JsonDocument five;
  JsonNodeRef none;
};

// Missing items before the index are filled with null: [1] with index 3 becomes 1, null, null, 5.
// An index inside the array replaces that item, and a negative one changes nothing.
TEST_F(JsonCopy, SetItemCopyPadsAndReplaces) {
  const struct {
    int32_t index;
    bool ok;
    const char* json;
  } rows[] = {
      {3, true, R"({"a":[1,null,null,5]})"},
      {1, true, R"({"a":[1,5]})"},
      {0, true, R"({"a":[5]})"},
      {-1, false, R"({"a":[1]})"},
  };
  for (const auto& r : rows) {
    load(R"({"a":[1]})");
    EXPECT_EQ(doc.SetItemCopy("a", r.index, &five), r.ok) << r.index;
    EXPECT_EQ(json(), r.json) << r.index;
  }
  load(R"({"a":"x"})");
  // The text becomes an empty array first, so index 1 needs one null in front.
  EXPECT_TRUE(doc.SetItemCopyUtf16(u16(u"a"), 1, &five));
  EXPECT_EQ(json(), R"({"a":[null,5]})");
  EXPECT_FALSE(doc.SetItemCopy("b", 0, &none));
  EXPECT_EQ(json(), R"({"a":[null,5],"b":null})") << "the path is followed first";
}

// The calls fall into two groups. PutMemberCopy and AppendCopy check the source before touching
// the tree, so a refusal leaves nothing behind. SetMemberCopy, SetCopy, MergeMembers and
// AppendItems walk the path first, and each leaves its new null members in place when the source
// turns out empty.
TEST_F(JsonCopy, SourceWithoutValue) {
  load("{}");
  EXPECT_FALSE(doc.PutMemberCopy("a.b", "x", &none));
  EXPECT_EQ(json(), "{}") << "PutMemberCopy looks at the source first";
  EXPECT_FALSE(doc.PutMemberCopy("a.b", "x", nullptr));
  EXPECT_FALSE(doc.AppendCopy("a", &none));
  EXPECT_EQ(json(), "{}");
  EXPECT_FALSE(doc.SetMemberCopy("a.b", "x", &none));
  EXPECT_EQ(json(), R"({"a":{"b":null}})") << "SetMemberCopy follows the path first";
  EXPECT_FALSE(doc.SetCopy("c", &none));
  EXPECT_FALSE(doc.MergeMembers("d", &none));
  EXPECT_FALSE(doc.AppendItems("e", &none));
  EXPECT_EQ(json(), R"({"a":{"b":null},"c":null,"d":null,"e":null})");
}

TEST_F(JsonCopy, CopiesFromAnotherTree) {
  JsonDocument src;
  src.LoadText(R"({"n":1.50,"list":[1,{"k":"v"}],"o":{"p":true}})");
  load(R"({"x":1})");
  EXPECT_TRUE(doc.PutMemberCopy(nullptr, "x", &src));
  EXPECT_EQ(json(), R"({"x":{"n":1.5,"list":[1,{"k":"v"}],"o":{"p":true}}})")
      << "copied numbers get their text from the value";
  JsonNodeRef list = src.GetNode("list");
  EXPECT_TRUE(doc.SetMemberCopyUtf16(u16(u"y"), u16(u"l"), &list));
  // AppendCopy adds the whole list as one item, while AppendItems adds its two items one by one,
  // so z ends up with three.
  EXPECT_TRUE(doc.AppendCopy("z", &list));
  EXPECT_TRUE(doc.AppendItems("z", &list));
  EXPECT_EQ(json("y"), R"({"l":[1,{"k":"v"}]})");
  EXPECT_EQ(json("z"), R"([[1,{"k":"v"}],1,{"k":"v"}])");
  EXPECT_TRUE(doc.SetCopy("x", &list));
  EXPECT_EQ(json("x"), R"([1,{"k":"v"}])");
  JsonNodeRef o = src.GetNode("o");
  EXPECT_TRUE(doc.MergeMembers("y", &o));
  EXPECT_EQ(json("y"), R"({"l":[1,{"k":"v"}],"p":true})");
  // A source of the wrong kind is refused without converting the target, even though the target
  // itself would be converted for a valid source.
  EXPECT_FALSE(doc.MergeMembers("y", &list)) << "the source must be an object";
  EXPECT_FALSE(doc.AppendItems("y", &o)) << "the source must be an array";
  EXPECT_EQ(json("y"), R"({"l":[1,{"k":"v"}],"p":true})");
  // The source is changed after the copy; a shared node would turn the target's p into 0.
  EXPECT_TRUE(src.SetInt("o.p", 0));
  EXPECT_EQ(json("y"), R"({"l":[1,{"k":"v"}],"p":true})") << "copies are independent";
}

// An object can be empty in several ways: parsed as the root, parsed as a member, or cleared.
// Merging must be able to build up the members from each of them.
TEST_F(JsonEdit, MergeMembersIntoAnEmptyObject) {
  JsonDocument src;
  ASSERT_TRUE(src.ParseText(R"({"o":{"p":1,"q":"w"}})"));
  JsonNodeRef o = src.GetNode("o");
  const struct {
    const char* text;
    const char* path;
  } rows[] = {{"{}", nullptr}, {R"({"y":{}})", "y"}};
  for (const auto& r : rows) {
    load(r.text);
    EXPECT_TRUE(doc.MergeMembers(r.path, &o)) << r.text;
    EXPECT_EQ(json(r.path), R"({"p":1,"q":"w"})") << r.text;
  }
  load(R"({"y":{"a":1}})");
  doc.Clear("y");
  EXPECT_TRUE(doc.MergeMembers("y", &o)) << "a cleared object takes members too";
  EXPECT_EQ(json("y"), R"({"p":1,"q":"w"})");
}

// Each scalar kind replaces an array, so its items must go while the name t and its place between
// a and c stay.
TEST_F(JsonCopy, SetCopyScalarsKeepPlaceAndName) {
  JsonDocument src;
  src.LoadText(R"({"d":2.50,"i":-3,"b":true,"s":"txt","z":null})");
  const struct {
    const char* from;
    const char* json;
  } rows[] = {
      {"d", R"({"a":1,"t":2.5,"c":3})"},  {"i", R"({"a":1,"t":-3,"c":3})"},
      {"b", R"({"a":1,"t":true,"c":3})"}, {"s", R"({"a":1,"t":"txt","c":3})"},
      {"z", R"({"a":1,"t":null,"c":3})"},
  };
  for (const auto& r : rows) {
    load(R"({"a":1,"t":[1,2],"c":3})");
    JsonNodeRef from = src.GetNode(r.from);
    EXPECT_TRUE(doc.SetCopy("t", &from)) << r.from;
    EXPECT_EQ(json(), r.json) << r.from;
  }
}

TEST_F(JsonCopy, CopyingWithinOneTree) {
  load("[1,2]");
  // The source grows while it is being read. The items to append have to be settled beforehand, or
  // the loop would keep meeting the ones it has just added.
  EXPECT_TRUE(doc.AppendItems(nullptr, &doc));
  EXPECT_EQ(json(), "[1,2,1,2]");
  // A container copied onto itself is copied before it changes, so it stays as it was.
  load(R"({"a":1,"b":{"c":2}})");
  EXPECT_TRUE(doc.SetCopy(nullptr, &doc));
  EXPECT_EQ(json(), R"({"a":1,"b":{"c":2}})");
  load(R"({"a":[1,[2]],"b":3})");
  JsonNodeRef list = doc.GetNode("a");
  EXPECT_TRUE(doc.SetCopyUtf16(u16(u"a"), &list));
  EXPECT_EQ(json(), R"({"a":[1,[2]],"b":3})");
  EXPECT_TRUE(list.SetCopy(nullptr, &list));
  EXPECT_EQ(json(), R"({"a":[1,[2]],"b":3})");
  load(R"({"a":1,"m":{"x":2}})");
  // Here the source contains the target. Since m is emptied before the root is copied, its old x
  // is gone and the inner m is an empty object.
  EXPECT_TRUE(doc.SetCopy("m", &doc));
  EXPECT_EQ(json(), R"({"a":1,"m":{"a":1,"m":{}}})") << "the member is copied after emptying";
  load(R"({"a":{"x":1,"y":2}})");
  JsonNodeRef a = doc.GetNode("a");
  EXPECT_TRUE(doc.MergeMembers("a", &a));
  EXPECT_EQ(json(), R"({"a":{"x":1,"y":2}})");
  // The copy is made before the new member joins, so self holds x and y but no self of its own.
  EXPECT_TRUE(doc.SetMemberCopy("a", "self", &a));
  EXPECT_EQ(json(), R"({"a":{"x":1,"y":2,"self":{"x":1,"y":2}}})");
  load("{}");
  // The walk creates p and q first, so the copy already contains them, with q still null because
  // it becomes an object only when r is added.
  EXPECT_TRUE(doc.SetMemberCopy("p.q", "r", &doc)) << "the source is read after the walk";
  EXPECT_EQ(json(), R"({"p":{"q":{"r":{"p":{"q":null}}}}})");
}

// A source that lies inside the value being changed is copied before the change frees it.
TEST_F(JsonCopy, SourceInsideTheTarget) {
  // In each row the source is part of the value that the call replaces, converts or adds to. In
  // the row that merges a.x into a, the member x is itself replaced by 5 while q has still to be
  // read from the old x.
  const struct {
    const char* start;
    const char* sourcePath;
    const char* op;
    const char* path;
    const char* json;
  } rows[] = {
      {R"({"a":{"b":{"c":1}}})", "a.b", "SetCopy", "a", R"({"a":{"c":1}})"},
      {R"({"a":[[7,8]]})", "a[0]", "SetCopy", "a", R"({"a":[7,8]})"},
      {R"({"a":[{"k":1}]})", "a[0]", "SetCopy", "a", R"({"a":{"k":1}})"},
      {R"({"a":{"x":{"x":5,"q":1}}})", "a.x", "MergeMembers", "a", R"({"a":{"x":5,"q":1}})"},
      {R"({"a":{"x":{"y":1}}})", "a.x", "MergeMembers", "a", R"({"a":{"x":{"y":1},"y":1}})"},
      {R"({"a":[{"k":1}]})", "a[0]", "MergeMembers", "a", R"({"a":{"k":1}})"},
      {R"({"a":{"l":[1,2]}})", "a.l", "AppendItems", "a", R"({"a":[1,2]})"},
      {R"({"a":[[3]]})", "a[0]", "AppendItems", "a", R"({"a":[[3],3]})"},
      // Following the path for writing would free the source (a is made an array).
      {R"({"a":{"b":[7]}})", "a.b", "SetMemberCopy", "a[0]", R"({"a":[{"m":[7]}]})"},
      {R"({"a":{"b":[7]}})", "a.b", "PutMemberCopy", "a[0]", R"({"a":[{"m":[7]}]})"},
      {R"({"a":{"b":[7]}})", "a.b", "AppendCopy", "a[0]", R"({"a":[[[7]]]})"},
      {R"({"a":{"b":[7]}})", "a.b", "SetItemCopy", "a[0]", R"({"a":[[[7]]]})"},
      {R"({"a":{"b":[7]}})", "a.b", "SetCopy", "a[0]", R"({"a":[[7]]})"},
      {R"({"a":[{"k":2}]})", "a[0]", "MergeMembers", "a.x", R"({"a":{"x":{"k":2}}})"},
      {R"({"a":[[4]]})", "a[0]", "AppendItems", "a.x", R"({"a":{"x":[4]}})"},
  };
  for (const auto& r : rows) {
    load(r.start);
    // The source must be looked up after each load, because it refers to a node of the tree just
    // parsed.
    JsonNodeRef src = doc.GetNode(r.sourcePath);
    const std::string op = r.op;
    // Starting with false makes a row with an unknown operation name fail.
    bool ok = false;
    if (op == "SetCopy") ok = doc.SetCopy(r.path, &src);
    if (op == "MergeMembers") ok = doc.MergeMembers(r.path, &src);
    if (op == "AppendItems") ok = doc.AppendItems(r.path, &src);
    if (op == "SetMemberCopy") ok = doc.SetMemberCopy(r.path, "m", &src);
    if (op == "PutMemberCopy") ok = doc.PutMemberCopy(r.path, "m", &src);
    if (op == "AppendCopy") ok = doc.AppendCopy(r.path, &src);
    if (op == "SetItemCopy") ok = doc.SetItemCopy(r.path, 0, &src);
    EXPECT_TRUE(ok) << r.op << " " << r.start;
    EXPECT_EQ(json(), r.json) << r.op << " " << r.start;
  }
}

TEST_F(JsonEdit, RemoveClearRetype) {
  load("[1,2,3]");
  EXPECT_TRUE(doc.RemoveItem(nullptr, 0));
  EXPECT_EQ(json(), "[2,3]");
  EXPECT_FALSE(doc.RemoveItem(nullptr, 2));
  EXPECT_FALSE(doc.RemoveItemUtf16({}, -1));
  EXPECT_TRUE(doc.RemoveItemUtf16({}, 1));
  EXPECT_EQ(json(), "[2]");
  load("{}");
  // Removing also walks its path for writing, so the call returns false but still creates a.b as
  // null.
  EXPECT_FALSE(doc.RemoveMember("a.b", "x"));
  EXPECT_EQ(json(), R"({"a":{"b":null}})");
  load(R"({"a":1,"B":2})");
  EXPECT_FALSE(doc.RemoveMember(nullptr, "b")) << "names are compared exactly";
  EXPECT_TRUE(doc.RemoveMemberUtf16({}, u16(u"B")));
  EXPECT_EQ(json(), R"({"a":1})");
  // Clearing keeps the kind: an object stays an object with no members, and a number stays a
  // number without its text.
  doc.Clear();
  EXPECT_EQ(doc.GetKind(), 6);
  EXPECT_EQ(doc.GetCount(), 0);
  EXPECT_EQ(json(), "{}");
  EXPECT_TRUE(doc.SetInt("n", 5));
  doc.ClearUtf16(u16(u"n"));
  EXPECT_EQ(doc.GetKind("n"), 2);
  EXPECT_EQ(take(doc.GetText("n")), "") << "a cleared number has no written form";
  load(R"({"x":{"y":1}})");
  EXPECT_TRUE(doc.SetArray("x", 0));
  EXPECT_EQ(json(), R"({"x":[]})");
  // A negative second argument does not stop the change; the result is an empty object as usual.
  EXPECT_TRUE(doc.SetObjectUtf16(u16(u"x"), -3));
  EXPECT_TRUE(doc.SetObject("y"));
  EXPECT_TRUE(doc.SetArrayUtf16(u16(u"z")));
  EXPECT_EQ(json(), R"({"x":{},"y":{},"z":[]})");
  JsonNodeRef none;
  // A reference without a node has nothing to change and reports false.
  EXPECT_FALSE(none.SetArray());
}

// Objects are merged level by level. With addMissing false, names the target lacks are skipped, so
// c is dropped while a.x is updated. Numbers keep their written form, 1.50, unlike copied ones. A
// text that fails to parse still leaves the walked path behind, as a.q shows.
TEST_F(JsonEdit, MergeJson) {
  const struct {
    const char* start;
    const char* path;
    const char* text;
    bool addMissing;
    bool ok;
    const char* json;
  } rows[] = {
      {R"({"a":{"x":1},"b":0})", nullptr, R"({"a":{"y":2},"c":3})", true, true,
       R"({"a":{"x":1,"y":2},"b":0,"c":3})"},
      {R"({"a":{"x":1},"b":0})", nullptr, R"({"a":{"x":2},"c":3})", false, true,
       R"({"a":{"x":2},"b":0})"},
      {R"({"a":{"x":1}})", "a.x", "7", false, true, R"({"a":{"x":7}})"},
      {R"({"a":{"x":1}})", "a.x", "1.50", false, true, R"({"a":{"x":1.50}})"},
      {R"({"a":{"x":1}})", nullptr, "7", false, false, R"({"a":{"x":1}})"},
      {R"({"a":{"x":1}})", "a.q", "[1,", true, false, R"({"a":{"x":1,"q":null}})"},
      {R"({"a":[1]})", "a[0]", R"({"k":1})", true, false, R"({"a":[1]})"},
      {R"({"a":{"x":{"y":1}}})", nullptr, R"({"a":{"x":5}})", false, true, R"({"a":{"x":5}})"},
  };
  for (const auto& r : rows) {
    load(r.start);
    EXPECT_EQ(doc.MergeJson(r.path, r.text, {}, r.addMissing), r.ok) << r.start << r.text;
    EXPECT_EQ(json(), r.json) << r.start << " + " << r.text;
  }
  load(R"({"a":{"x":1}})");
  // The escape is kept as written: GetText returns the six characters and not the letter A.
  EXPECT_TRUE(doc.MergeJsonUtf16({}, u16(u"{\"a\":{\"名\":\"\\u0041\"}}"), 0, true));
  EXPECT_EQ(take(doc.GetText(KS_GBK("a.名"))), "\\u0041");
}

// One row per combination of the two flags. With case c goes before C; without it they are
// equal and the sort (not stable) leaves them as its comparisons fall. The four orders all
// differ, so a flag that is lost or a comparer that swaps its arguments gives another row's.
TEST_F(JsonEdit, SortByName) {
  const struct {
    bool descending;
    bool ignoreCase;
    const char* json;
  } rows[] = {
      {false, false, R"({"a":3,"b":1,"c":4,"C":2})"},
      {true, false, R"({"C":2,"c":4,"b":1,"a":3})"},
      {false, true, R"({"a":3,"b":1,"C":2,"c":4})"},
      {true, true, R"({"c":4,"C":2,"b":1,"a":3})"},
  };
  for (const auto& r : rows) {
    load(R"({"b":1,"C":2,"a":3,"c":4})");
    EXPECT_TRUE(doc.SortByName(nullptr, r.descending, r.ignoreCase));
    EXPECT_EQ(json(), r.json);
    EXPECT_EQ(doc.GetInt("C"), 2) << "lookups by name are unaffected";
  }
  load(R"({"b":1,"C":2,"a":3,"l":[3,1]})");
  EXPECT_TRUE(doc.SortByNameUtf16({}, {}, {}));
  EXPECT_EQ(take(doc.GetName("[0]")), "a");
  EXPECT_FALSE(doc.SortByName("l"));
  EXPECT_FALSE(doc.SortByName("missing"));
  EXPECT_FALSE(doc.Exists("missing")) << "sorting follows its path for reading";
  EXPECT_EQ(json("l"), "[3,1]");
  load("{}");
  EXPECT_FALSE(doc.SortByName()) << "a root parsed from {} has no member map";
}

// The sort passes two node handles, which are wrapped in references to read their values. The sign
// is taken from the difference as a double: for 1.50 and 2 it is -0.5, which a cast to int would
// turn into 0, making them equal. A nonzero flag reverses the order.
int32_t KS_STDCALL byValue(int32_t a, int32_t b, int32_t flag) {
  JsonNodeRef x, y;
  x.SetNodeHandle(a);
  y.SetNodeHandle(b);
  const double d = x.GetDouble() - y.GetDouble();
  const int32_t r = d < 0 ? -1 : d > 0 ? 1 : 0;
  return flag ? -r : r;
}

TEST_F(JsonEdit, SortByRoutine) {
  load(R"({"l":[3,1.50,2,-1],"o":{"x":2,"y":1}})");
  doc.SortByRoutine("l", byValue);
  // The 1.50 keeps its written form, which a copied number would lose.
  EXPECT_EQ(json("l"), "[-1,1.50,2,3]");
  // The extra arguments give byValue a nonzero flag, so the same routine now sorts from high to
  // low.
  doc.SortByRoutineUtf16(u16(u"l"), byValue, 1, 99);
  EXPECT_EQ(json("l"), "[3,2,1.50,-1]");
  // An object is sorted by its members' values here, not by their names, and each name moves with
  // its value.
  doc.SortByRoutine("o", byValue);
  EXPECT_EQ(json("o"), R"({"y":1,"x":2})");
  // A missing path is not created, and a null routine leaves the order alone; the last check
  // covers both.
  doc.SortByRoutine("missing", byValue);
  doc.SortByRoutine("l", nullptr);
  EXPECT_EQ(json(), R"({"l":[3,2,1.50,-1],"o":{"y":1,"x":2}})");
}

}  // namespace

}  // namespace ks

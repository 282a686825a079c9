// The object record, locks, handles, copying and the load methods of the document classes,
// and calls through the method tables.
#include <cstddef>
#include <cstring>

#include "base/gbk_literal.h"
#include "json/document_table.h"
#include "json/engine/node.h"
#include "tests/foreign_call.h"
#include "tests/json/document_test_util.h"

namespace ks {

namespace {

// A handle is the node's address in a signed 32-bit integer. The step through uint32_t keeps an
// address with the top bit set, which is a negative handle, from being sign-extended if uintptr_t
// is wider.
JsonNode* nodeOf(int32_t handle) {
  return reinterpret_cast<JsonNode*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}

using JsonObject = DocumentTest;

TEST_F(JsonObject, NewDocumentHasNoValue) {
  EXPECT_FALSE(doc.HasValue());
  // The order of these checks matters: the lock is set up lazily, so its state has to be read
  // before GetKind, the first call here that takes it.
  EXPECT_EQ(doc.IsLockSetUp(), 0);
  EXPECT_EQ(doc.GetNodeHandle(), 0);
  EXPECT_EQ(doc.IsLockSetUp(), 0) << "handle queries take no lock";
  EXPECT_EQ(doc.GetKind(), -1);
  EXPECT_EQ(doc.IsLockSetUp(), 1) << "the first locking method sets the lock up";
  EXPECT_EQ(json(), "");
  EXPECT_EQ(take(doc.GetText()), "");
  // Writers find no node and create nothing.
  EXPECT_FALSE(doc.SetInt("x", 1));
  EXPECT_FALSE(doc.SetJson(nullptr, "{}"));
  EXPECT_FALSE(doc.AddMember(nullptr, "x").HasValue());
  EXPECT_FALSE(doc.HasValue());
  // Kind 0 is valid, but a document without a root makes no nodes at all; the same call succeeds
  // once something is loaded.
  EXPECT_EQ(doc.NewValue(0), 0);
}

TEST_F(JsonObject, RecordLayout) {
  // The record is the method table pointer at 0, the node pointer at 4, the 24-byte lock at 8 and
  // the set-up flag at 32, together 36 bytes. The document class adds no fields, so both types can
  // be handled in the same storage size.
  static_assert(sizeof(JsonNodeRef) == 36 && sizeof(JsonDocument) == 36);
  JsonNodeRef ref;
  const void* const* first;
  // The fields are read with memcpy at fixed offsets, as a caller that knows only the layout would
  // find them, and without breaking aliasing rules.
  std::memcpy(&first, &ref, sizeof first);
  EXPECT_EQ(first, kJsonNodeRefMethods);
  std::memcpy(&first, &doc, sizeof first);
  EXPECT_EQ(first, kJsonDocumentMethods);
  load(R"({"a":1})");
  JsonNode* node;
  std::memcpy(&node, reinterpret_cast<const char*>(&doc) + 4, sizeof node);
  EXPECT_EQ(node, nodeOf(doc.GetNodeHandle()));
  EXPECT_EQ(reinterpret_cast<char*>(doc.GetLock()), reinterpret_cast<char*>(&doc) + 8);
  uint32_t setUp;
  // The flag directly follows the lock: 8 + 24 = 32.
  std::memcpy(&setUp, reinterpret_cast<const char*>(&doc) + 32, sizeof setUp);
  EXPECT_EQ(setUp, 1u);
}

TEST_F(JsonObject, LockSetUpDeleteAndReentry) {
  doc.SetUpLock();
  EXPECT_EQ(doc.IsLockSetUp(), 1);
  doc.SetUpLock();                            // once only
  // A critical section can be entered again by the thread that owns it, so the locking methods
  // below do not block. Each enter needs its leave before DeleteLock, since deleting an owned
  // section is undefined for threads waiting on it.
  plat::EnterCriticalSection(doc.GetLock());  // a method runs while the caller holds the lock
  load(R"({"a":1})");
  EXPECT_EQ(doc.GetInt("a"), 1);
  plat::LeaveCriticalSection(doc.GetLock());
  doc.DeleteLock();
  EXPECT_EQ(doc.IsLockSetUp(), 0);
  // Deleting the lock leaves the tree alone, and the next locking method sets the lock up again.
  EXPECT_EQ(doc.GetInt("a"), 1);
  EXPECT_EQ(doc.IsLockSetUp(), 1);
}

TEST_F(JsonObject, SetNodeHandleAdoptsWithoutFreeing) {
  load(R"({"a":{"b":2}})");
  JsonNodeRef ref;
  // The temporary from GetNode dies at the end of this line, but the node lives on because the
  // document owns it; only the handle is carried over.
  ref.SetNodeHandle(doc.GetNode("a").GetNodeHandle());
  EXPECT_EQ(ref.GetInt("b"), 2);
  // Storing 0 detaches the reference. The node it held is not freed, as the unchanged document
  // shows at the end.
  ref.SetNodeHandle(0);
  EXPECT_FALSE(ref.HasValue());
  EXPECT_EQ(ref.GetKind(), -1);
  EXPECT_EQ(json(), R"({"a":{"b":2}})");
}

TEST_F(JsonObject, CopyRefersToSameNodeWithOwnLock) {
  load(R"({"a":{"b":2}})");
  JsonNodeRef a = doc.GetNode("a");
  JsonNodeRef fresh;
  // Copying must cope with a source whose lock was never set up: the copy then starts without one
  // too, and sets it up on first use.
  JsonNodeRef freshCopy(fresh);
  EXPECT_EQ(freshCopy.IsLockSetUp(), 0) << "a copy's lock is in the source's state";
  {
    JsonNodeRef copy(a);
    EXPECT_EQ(copy.IsLockSetUp(), 1);
    // The lock belongs to the reference object and not to the node, so two references to one node
    // have different locks.
    EXPECT_NE(copy.GetLock(), a.GetLock());
    EXPECT_EQ(copy.GetNodeHandle(), a.GetNodeHandle());
    EXPECT_TRUE(copy.SetInt("b", 7));
    EXPECT_EQ(a.GetInt("b"), 7);
  }
  EXPECT_EQ(json(), R"({"a":{"b":7}})") << "destroying a reference leaves the tree";
  // Assignment follows the same rule as copying: it shares the node and duplicates nothing.
  JsonNodeRef assigned;
  assigned = a;
  EXPECT_EQ(assigned.GetInt("b"), 7);
}

TEST_F(JsonObject, DocumentCopySharesTheTree) {
  load(R"({"a":1})");
  // Copying a document is shallow. Both objects now hold the same root, and a document frees its
  // tree when destroyed, so one of the two must give up its handle before the scope ends.
  JsonDocument second(doc);
  EXPECT_EQ(second.methodTable(), kJsonDocumentMethods);
  EXPECT_EQ(second.GetNodeHandle(), doc.GetNodeHandle());
  second.SetInt("a", 2);
  EXPECT_EQ(doc.GetInt("a"), 2);
  second.SetNodeHandle(0);  // only one of them may free the tree
}

struct NewValueRow {
  int32_t kind;
  const char* numText;  // expected written form; null: none stored
  const char* json;
};

TEST_F(JsonObject, NewValueMakesUnattachedNodes) {
  // A root is needed first, since NewValue returns 0 on a document without one.
  load("{}");
  // Both number kinds, 1 and 2, start with the stored text 0, and kind 3 starts with false. The
  // other kinds store no number text, although each still has a written form.
  const NewValueRow rows[] = {
      {0, nullptr, "null"},  {1, "0", "0"},      {2, "0", "0"},      {3, "false", "false"},
      {4, nullptr, R"("")"}, {5, nullptr, "[]"}, {6, nullptr, "{}"},
  };
  for (const NewValueRow& r : rows) {
    JsonDocument holder;
    const int32_t h = doc.NewValue(r.kind);
    ASSERT_NE(h, 0) << r.kind;
    JsonNode* n = nodeOf(h);
    EXPECT_EQ(n->kind, r.kind);
    // Null parent and key mark the node as belonging to no tree, so freeing it is up to whoever
    // receives the handle.
    EXPECT_EQ(n->parent, nullptr);
    EXPECT_EQ(n->key, nullptr);
    holder.SetNodeHandle(h);  // the holder frees it
    EXPECT_EQ(ks::json(holder), r.json) << r.kind;
    if (r.numText) {
      EXPECT_EQ(take(holder.GetNumberText()), r.numText) << r.kind;
    } else {
      // The node can still be read here because the holder keeps it until the end of this pass.
      EXPECT_EQ(n->numText, nullptr) << r.kind;
    }
  }
  // Valid kinds run from 0 to 6; the values just outside on both sides give the handle 0.
  EXPECT_EQ(doc.NewValue(7), 0);
  EXPECT_EQ(doc.NewValue(-1), 0);
  // None of the new nodes was attached to the document that made them.
  EXPECT_EQ(json(), "{}");
}

TEST_F(JsonObject, FailedLookupGivesReferenceWithoutValue) {
  load(R"({"a":1})");
  JsonNodeRef none = doc.GetMember(nullptr, "zz");
  EXPECT_FALSE(none.HasValue());
  // Checked before GetKind, which would set the lock up. A failed lookup hands out a reference
  // with no lock, whereas a successful one has its lock ready.
  EXPECT_EQ(none.IsLockSetUp(), 0);
  EXPECT_EQ(none.GetKind(), -1);
  EXPECT_EQ(take(none.GetText()), "");
  EXPECT_FALSE(none.SetInt("x", 1));
  // GetNode creates paths only below an existing node; from a reference without a value there is
  // nothing to attach to.
  EXPECT_FALSE(none.GetNode("x").HasValue());
  EXPECT_EQ(json(), R"({"a":1})");
}

TEST_F(JsonObject, HandedOutReferenceHasItsOwnLockSetUp) {
  load(R"({"a":1})");
  JsonNodeRef a = doc.GetMember(nullptr, "a");
  EXPECT_TRUE(a.HasValue());
  EXPECT_EQ(a.IsLockSetUp(), 1);
  EXPECT_NE(a.GetLock(), doc.GetLock());
}

TEST_F(JsonObject, ReleaseFreesTreeAndDeletesLock) {
  doc.Release();  // no tree: nothing changes, the lock is not set up either
  EXPECT_FALSE(doc.HasValue());
  EXPECT_EQ(doc.IsLockSetUp(), 0);
  // With a tree present, Release frees it and also deletes the lock that loading set up. Without
  // one it returns early and touches neither, as the calls before and after this show.
  load(R"({"a":[1,2]})");
  doc.Release();
  EXPECT_FALSE(doc.HasValue());
  EXPECT_EQ(doc.IsLockSetUp(), 0);
  EXPECT_EQ(doc.GetKind(), -1);  // sets the lock up again
  doc.Release();                 // no tree: the set-up lock stays
  EXPECT_EQ(doc.IsLockSetUp(), 1);
}

// ---- load methods -----------------------------------------------------------------------------

// The names keep the numbers the host's plug-ins store and compare.
static_assert(kJsonNoKind == -1 && kJsonNull == 0 && kJsonDouble == 1 && kJsonInt64 == 2 &&
              kJsonBool == 3 && kJsonString == 4 && kJsonArray == 5 && kJsonObject == 6);
static_assert(kParseOk == 0 && kParseNoText == -2 && kParseNoMemory == -3 &&
              kParseBadStructure == -4 && kParseUnclosed == -5 && kParseBadValue == -6 &&
              kParseOpenQuote == -7);

struct LoadRow {
  const char* text;
  int32_t options;  // -1: omitted
  int32_t status;
  // The position is reported as the parser gives it and is not simply an index of the bad
  // character: the four-character text [1,2 reports 5.
  int32_t errorPos;
  const char* json;  // the tree afterwards
};

TEST_F(JsonObject, LoadTextStatusAndTree) {
  const LoadRow rows[] = {
      {R"({"a":1,"b":[true,null]})", -1, 0, 0, R"({"a":1,"b":[true,null]})"},
      {"[1,2", -1, kParseUnclosed, 5, "[]"},
      {R"({"a":"x)", -1, kParseOpenQuote, 2, "{}"},
      {R"({"a"})", -1, kParseBadValue, 0, "{}"},
      {"42", -1, 0, 0, "42"},
      {"42", 2, 0, 0, "{}"},
      {R"("\u0041")", -1, 0, 0, R"("A")"},
      {R"("\u0041")", 0, 0, 0, R"("\\u0041")"},
      {"", -1, 0, 0, "{}"},
  };
  for (const LoadRow& r : rows) {
    int32_t status = 99, pos = 99;
    std::optional<int32_t> options;
    if (r.options >= 0) options = r.options;
    EXPECT_EQ(doc.LoadText(r.text, options, &status, &pos), r.status == kParseOk) << r.text;
    EXPECT_EQ(status, r.status) << r.text;
    EXPECT_EQ(pos, r.errorPos) << r.text;
    EXPECT_EQ(json(), r.json) << r.text;
  }
}

TEST_F(JsonObject, LoadWithoutTextLeavesEmptyObject) {
  load(R"({"a":1})");
  const int32_t oldRoot = doc.GetNodeHandle();
  int32_t status = 0;
  EXPECT_TRUE(doc.LoadText(nullptr, {}, &status));
  // A load replaces the root node, so handles and references into the old tree must not be used
  // afterwards. The parse methods keep the root instead.
  EXPECT_NE(doc.GetNodeHandle(), oldRoot);
  EXPECT_EQ(json(), "{}");
  // 5 is a marker: a status written by the next call would overwrite it.
  status = 5;
  EXPECT_FALSE(doc.LoadUtf16({}, {}, &status)) << "the status variable is not written";
  EXPECT_EQ(status, 5);
  EXPECT_TRUE(doc.LoadUtf16());
}

TEST_F(JsonObject, Utf16LoadsAndZeroByteText) {
  int32_t status = 0;
  EXPECT_TRUE(doc.LoadUtf16(u16(u"{\"名\":\"值\"}"), {}, &status));
  EXPECT_EQ(units(doc.GetTextUtf16(u16(u"名"))), u"值");
  // The narrow methods take and return GBK, so the member loaded as UTF-16 is found by its GBK
  // name and its value comes back converted.
  EXPECT_EQ(take(doc.GetText(KS_GBK("名"))), KS_GBK("值"));
  // A zero-byte UTF-16 view is an error with status -2, while the empty narrow text in the table
  // above loads with status 0. Both leave an empty object.
  EXPECT_FALSE(doc.LoadUtf16(Utf16ByteView(), {}, &status));
  EXPECT_EQ(status, -2);
  EXPECT_EQ(json(), "{}") << "the old tree was freed before the parse";
}

TEST_F(JsonObject, ParseKeepsTheRoot) {
  int32_t status = 99;
  EXPECT_TRUE(doc.ParseText(R"({"a":1})", {}, &status));  // makes a root when there is none
  EXPECT_EQ(status, 0);
  const int32_t root = doc.GetNodeHandle();
  // The root changes from object to array in place, so a handle to the root taken before the parse
  // still fits.
  EXPECT_TRUE(doc.ParseUtf16(u16(u"[1,2]")));
  EXPECT_EQ(doc.GetNodeHandle(), root);
  EXPECT_EQ(json(), "[1,2]");
  EXPECT_FALSE(doc.ParseUtf16(Utf16ByteView(), {}, &status));
  EXPECT_EQ(status, -2);
  EXPECT_EQ(json(), "[1,2]") << "no text: the root is left as it was";
  int32_t pos = 0;
  // Unlike the zero-byte case, this text gets as far as its opening bracket. The old items are
  // dropped by then, so the failure leaves an empty array in the same root node and not the former
  // [1,2].
  EXPECT_FALSE(doc.ParseText("[1,", {}, &status, &pos));
  EXPECT_EQ(status, -5);
  EXPECT_EQ(doc.GetNodeHandle(), root);
  EXPECT_EQ(doc.GetKind(), 5);
  EXPECT_EQ(json(), "[]");
}

// ---- method tables
// ---------------------------------------------------------------------------------

template <auto M>
const void* thunkOf() {
  // This yields the routine for a method as the plain pointer the tables hold, so that table
  // entries can be compared with it.
  return ks::slot(jsonSlotRoutine<M>());
}
// The call type comes from the method M and the address from the slot number, and nothing ties the
// two together. A wrong number still compiles and calls another routine with this signature, so
// both must be changed together.
template <auto M>
auto slotFn(const JsonNodeRef& o, int slot) {
  return reinterpret_cast<decltype(jsonSlotRoutine<M>())>(const_cast<void*>(o.methodTable()[slot]));
}

TEST(JsonMethodTable, SlotsHoldTheirMethods) {
  struct Row {
    int slot;
    const void* routine;
  };
  // Callers reach methods by slot number alone, so the numbers are part of the interface: moving
  // an entry would redirect such calls without a compile error. The samples are spread over the
  // table to catch a shift in any region.
  const Row rows[] = {
      {2, thunkOf<&JsonNodeRef::SetUpLock>()},          {7, thunkOf<&JsonNodeRef::GetNodeHandle>()},
      {9, thunkOf<&JsonNodeRef::GetJsonUtf16>()},       {10, thunkOf<&JsonNodeRef::GetJson>()},
      {17, thunkOf<&JsonNodeRef::RemoveMemberUtf16>()}, {23, thunkOf<&JsonNodeRef::NewValue>()},
      {28, thunkOf<&JsonNodeRef::InsertMemberUtf16>()}, {29, thunkOf<&JsonNodeRef::InsertMember>()},
      {34, thunkOf<&JsonNodeRef::GetNameUtf16>()},      {46, thunkOf<&JsonNodeRef::ExistsUtf16>()},
      {56, thunkOf<&JsonNodeRef::SetNullUtf16>()},      {66, thunkOf<&JsonNodeRef::SetJson>()},
      {70, thunkOf<&JsonNodeRef::GetNumberText>()},     {72, thunkOf<&JsonNodeRef::GetText>()},
      {74, thunkOf<&JsonNodeRef::GetBoolUtf16>()},      {81, thunkOf<&JsonNodeRef::GetInt>()},
      {83, thunkOf<&JsonNodeRef::GetMemberNames>()},    {86, thunkOf<&JsonNodeRef::CloneUtf16>()},
      {93, thunkOf<&JsonNodeRef::MergeJson>()},         {94, thunkOf<&JsonNodeRef::MergeMembers>()},
      {95, thunkOf<&JsonNodeRef::AppendItems>()},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(kJsonNodeRefMethods[r.slot], r.routine) << r.slot;
    EXPECT_EQ(kJsonDocumentMethods[r.slot], r.routine) << r.slot;
  }
  // Slots from 96 on belong to the document alone and continue the numbering of the shared
  // methods.
  EXPECT_EQ(kJsonDocumentMethods[96], thunkOf<&JsonDocument::LoadText>());
  EXPECT_EQ(kJsonDocumentMethods[98], thunkOf<&JsonDocument::Release>());
  EXPECT_EQ(kJsonDocumentMethods[100], thunkOf<&JsonDocument::ParseText>());
  // The null check matters for the loop below as well: two empty slots would compare as equal
  // there.
  for (int i = 0; i < kJsonDocumentSlots; ++i) EXPECT_NE(kJsonDocumentMethods[i], nullptr) << i;
  // Shared methods use the same routine in both tables. The comparison starts at 2 because slots 0
  // and 1, destroy and copy, depend on the type: destroying a document frees its tree, destroying
  // a reference does not.
  for (int i = 2; i < kJsonNodeRefSlots; ++i) {
    EXPECT_EQ(kJsonNodeRefMethods[i], kJsonDocumentMethods[i]) << i;
  }
  EXPECT_NE(kJsonNodeRefMethods[0], kJsonDocumentMethods[0]);
  EXPECT_NE(kJsonNodeRefMethods[1], kJsonDocumentMethods[1]);
}

TEST(JsonMethodTable, CallsThroughTheTableMatchDirectCalls) {
  createJsonHeap();
  // Raw storage stands in for memory supplied by the caller. No destructor runs on it
  // automatically, so each object built in such a buffer here is destroyed explicitly, exactly
  // once.
  alignas(4) unsigned char storage[36];
  JsonDocument* d = reinterpret_cast<JsonDocument*>(storage);
  new (d) JsonDocument();
  const void* const* t = d->methodTable();

  // 100 ParseText (text, options*, status*, errorPos*) → word.
  int32_t status = 9;
  // Optional arguments cross the table as pointers, where null means omitted; that is why the
  // option has to be a variable.
  const int32_t options = 1;
  auto parse = slotFn<&JsonDocument::ParseText>(*d, 100);
  EXPECT_EQ(parse(d, R"({"s":"7.5x","n":3000000000.0,"o":{"k":1}})", &options, &status, nullptr),
            1);
  EXPECT_EQ(status, 0);

  // Readers next to each other in the table give different answers on these values.
  EXPECT_EQ(take(slotFn<&JsonNodeRef::GetText>(*d, 72)(d, "s")), "7.5x");
  // The number keeps its source spelling, including the .0, because its text is stored.
  EXPECT_EQ(take(slotFn<&JsonNodeRef::GetNumberText>(*d, 70)(d, "n")), "3000000000.0");
  // A string is read as a number up to the first character that does not fit, so 7.5x gives 7.5.
  EXPECT_EQ(slotFn<&JsonNodeRef::GetDouble>(*d, 77)(d, "s"), 7.5);
  EXPECT_EQ(slotFn<&JsonNodeRef::GetInt64>(*d, 79)(d, "n"), 3000000000LL);
  // The value exceeds 32 bits signed and wraps: 3000000000 - 4294967296 = -1294967296.
  EXPECT_EQ(slotFn<&JsonNodeRef::GetInt>(*d, 81)(d, "n"), -1294967296);
  EXPECT_EQ(slotFn<&JsonNodeRef::GetKind>(*d, 11)(d, "o"), 6);
  EXPECT_EQ(slotFn<&JsonNodeRef::GetCount>(*d, 15)(d, nullptr), 3);
  EXPECT_EQ(slotFn<&JsonNodeRef::Exists>(*d, 47)(d, "o.k"), 1);
  EXPECT_EQ(slotFn<&JsonNodeRef::HasValue>(*d, 6)(d), 1);

  // 63 SetInt64 (path, int64) and 24 AddMember (path, storage, name, kind*) → reference.
  EXPECT_EQ(slotFn<&JsonNodeRef::SetInt64>(*d, 63)(d, "big", 1LL << 40), 1);
  EXPECT_EQ(d->GetInt64("big"), 1LL << 40);
  alignas(4) unsigned char refStorage[36];
  JsonNodeRef* ref = reinterpret_cast<JsonNodeRef*>(refStorage);
  const int32_t kindArray = 5;
  // A method that returns an object takes the result's storage as second argument, right after the
  // object it is called on, and constructs the result there.
  slotFn<&JsonNodeRef::AddMember>(*d, 24)(d, ref, "o", "list", &kindArray);
  EXPECT_TRUE(ref->HasValue());
  EXPECT_EQ(ref->methodTable(), kJsonNodeRefMethods);
  EXPECT_EQ(d->GetKind("o.list"), 5);
  // The destroy routine is taken from the reference's own table, since the document's slot 0 would
  // free the node as well.
  reinterpret_cast<void(KS_STDCALL*)(JsonNodeRef*)>(const_cast<void*>(ref->methodTable()[0]))(ref);

  // 9 GetJsonUtf16 (storage, path view, pretty*, escape*, initialChars*) → byte string.
  alignas(4) unsigned char strStorage[8];
  Utf16ByteString* s = reinterpret_cast<Utf16ByteString*>(strStorage);
  const int32_t no = 0;
  slotFn<&JsonNodeRef::GetJsonUtf16>(*d, 9)(d, s, u16(u"o"), &no, nullptr, nullptr);
  // Passing 0 for pretty gives the same text as omitting it in the direct call, so compact output
  // is the default.
  EXPECT_EQ(units(*s), units(d->GetJsonUtf16(u16(u"o"))));
  EXPECT_EQ(units(*s), u"{\"k\":1,\"list\":[]}");
  s->~Utf16ByteString();

  // 83 GetMemberNames (path, array*).
  JsonTextArray names;
  // The parse made s, n and o, and SetInt64 appended big as the fourth, at index 3.
  EXPECT_EQ(slotFn<&JsonNodeRef::GetMemberNames>(*d, 83)(d, nullptr, &names), 4);
  EXPECT_STREQ(names[3], "big");

  // Slot 1 copies (same node, own lock), slot 0 destroys; the copy is emptied first since
  // either document would free the tree.
  alignas(4) unsigned char copyStorage[36];
  JsonDocument* copy = reinterpret_cast<JsonDocument*>(copyStorage);
  // For a copy the source comes first and the uninitialised destination second.
  reinterpret_cast<void(KS_STDCALL*)(const JsonDocument*, JsonDocument*)>(const_cast<void*>(t[1]))(
      d, copy);
  EXPECT_EQ(copy->GetNodeHandle(), d->GetNodeHandle());
  EXPECT_EQ(copy->methodTable(), kJsonDocumentMethods);
  EXPECT_EQ(copy->GetInt("o.k"), 1);
  copy->SetNodeHandle(0);
  reinterpret_cast<void(KS_STDCALL*)(JsonDocument*)>(const_cast<void*>(t[0]))(copy);

  // 98 Release, then 0 destroy of the document itself.
  slotFn<&JsonDocument::Release>(*d, 98)(d);
  EXPECT_FALSE(d->HasValue());
  reinterpret_cast<void(KS_STDCALL*)(JsonDocument*)>(const_cast<void*>(t[0]))(d);
}

}  // namespace

namespace {

// Every method on odd input gives its failure value and leaves memory sound (run under the
// sanitizers): objects without a value, null texts and names, odd byte strings, indexes and
// kinds out of range.
TEST_F(JsonObject, OddInputGivesFailureValues) {
  const uint8_t oddBytes[3] = {'a', 0, 'b'};  // one unit and a stray byte
  // Two views that must never be read: one claims 8 bytes at a null pointer, the other has a
  // negative length.
  const Utf16ByteView odd(oddBytes, 3), noBytes(nullptr, 8), negative(oddBytes, -4);
  JsonNodeRef none;
  JsonTextArray names;
  JsonRefArray refs;
  EXPECT_EQ(none.GetMemberNames(nullptr, &names), 0);
  EXPECT_EQ(none.GetChildren(nullptr, &refs), 0);
  EXPECT_FALSE(none.Exists("a"));
  EXPECT_EQ(take(none.GetName()), "");
  EXPECT_FALSE(none.Clone().HasValue());
  EXPECT_FALSE(none.GetParent().HasValue());
  EXPECT_FALSE(none.SortByName());
  EXPECT_FALSE(none.MergeJson(nullptr, "{}"));
  EXPECT_FALSE(none.SetCopy(nullptr, &none));
  EXPECT_FALSE(none.RemoveItem(nullptr, 0));
  // These two return nothing to check; the test is that they come back without touching memory.
  none.Clear();
  none.SortByRoutine(nullptr, nullptr);

  load(R"({"a":1,"l":[1]})");
  EXPECT_EQ(doc.GetKindUtf16(odd), 2) << "the path is the one unit a";
  // Both unusable views count as an empty path and so reach the root, kind 6. As a member name,
  // further down, they match nothing.
  EXPECT_EQ(doc.GetKindUtf16(noBytes), 6);
  EXPECT_EQ(doc.GetKindUtf16(negative), 6);
  EXPECT_TRUE(doc.SetIntUtf16(odd, 3));
  EXPECT_EQ(doc.GetInt("a"), 3) << "the stray byte is not part of the path";
  EXPECT_FALSE(doc.GetMember(nullptr, nullptr).HasValue());
  EXPECT_FALSE(doc.GetMemberUtf16({}, noBytes).HasValue());
  EXPECT_FALSE(doc.RemoveMember(nullptr, nullptr));
  EXPECT_FALSE(doc.RemoveMemberUtf16({}, negative));
  EXPECT_FALSE(doc.GetItem("l", 1).HasValue());
  EXPECT_FALSE(doc.GetItem("l", INT32_MIN).HasValue());
  // The extreme values would overflow if an index were adjusted before its range check.
  EXPECT_FALSE(doc.InsertNew("l", INT32_MAX).HasValue());
  EXPECT_FALSE(doc.RemoveItem("l", INT32_MAX));
  EXPECT_FALSE(doc.SetItemCopy("l", INT32_MIN, &doc));
  // Here the number is a kind and not an index, so it is the range of kinds that rejects it.
  EXPECT_FALSE(doc.AppendNew("l", INT32_MIN).HasValue());
  EXPECT_FALSE(doc.InsertMember(nullptr, INT32_MAX, "z").HasValue());
  // The two failures differ in effect: SetJson has already turned a from a number into an empty
  // object when the text breaks off, while MergeJson leaves l with its item.
  EXPECT_FALSE(doc.SetJson("a", "{\"x\":"));
  EXPECT_FALSE(doc.MergeJson("l", "[1,"));
  EXPECT_EQ(json(), R"({"a":{},"l":[1]})");
  EXPECT_EQ(doc.GetCount("l"), 1);
  EXPECT_EQ(doc.GetKind("a"), 6) << "the failed SetJson left its kind";
}

}  // namespace

namespace {

// The stack forms the table header documents, written out by hand as a foreign caller would.
TEST(JsonMethodTable, DocumentedStackForms) {
  createJsonHeap();
  // An ordinary local this time, so its destructor frees the tree and slot 0 must not be called on
  // it.
  JsonDocument d;
  const void* const* t = d.methodTable();
  using LoadUtf16Fn =
      int32_t(KS_STDCALL*)(void*, const Utf16ByteView*, const int32_t*, int32_t*, int32_t*);
  using SetBoolFn = int32_t(KS_STDCALL*)(void*, const char*, int32_t);
  using GetBoolFn = int32_t(KS_STDCALL*)(void*, const char*);
  using GetJsonFn =
      char*(KS_STDCALL*)(void*, const char*, const int32_t*, const int32_t*, const int32_t*);
  using GetMemberFn = void(KS_STDCALL*)(void*, void*, const char*, const char*);
  using GetNameUtf16Fn = void(KS_STDCALL*)(void*, void*, const uint8_t*, int32_t);
  using DestroyFn = void(KS_STDCALL*)(void*);

  const Utf16ByteView text = u16(u"{\"a\":{\"名\":1}}");
  int32_t status = 7, pos = 7;
  // The load takes its view by address, so that null can mean no text. Paths and names are passed
  // by value as two words, a pointer and a byte count, as in the GetNameUtf16 type above.
  EXPECT_EQ(foreignCall<LoadUtf16Fn>(t[97], &d, &text, nullptr, &status, &pos), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(foreignCall<LoadUtf16Fn>(t[97], &d, nullptr, nullptr, &status, &pos), 1)
      << "no text: a new empty root";
  // All three optional pointers may be null at once. This call also brings back the tree that the
  // line before replaced with an empty root.
  EXPECT_EQ(foreignCall<LoadUtf16Fn>(t[97], &d, &text, nullptr, nullptr, nullptr), 1);

  // Booleans travel as whole 32-bit words in both directions, so the types use int32_t and not
  // bool.
  EXPECT_EQ(foreignCall<SetBoolFn>(t[59], &d, "b", 1), 1);
  EXPECT_EQ(foreignCall<GetBoolFn>(t[75], &d, "b"), 1);
  const int32_t yes = 1, no = 0, small = 4;
  // An initial size of 4 is less than the text needs, so the buffer has to grow while writing.
  EXPECT_EQ(take(foreignCall<GetJsonFn>(t[10], &d, nullptr, nullptr, &no, &small)),
            KS_GBK(R"({"a":{"名":1},"b":true})"));
  // Pretty output breaks lines with carriage return and line feed and indents by one tab; the
  // closing brace has no line break after it.
  EXPECT_EQ(take(foreignCall<GetJsonFn>(t[10], &d, "a", &yes, nullptr, nullptr)),
            KS_GBK("{\r\n\t\"名\":1\r\n}"));

  alignas(4) unsigned char ref[36];
  foreignCall<GetMemberFn>(t[32], &d, ref, nullptr, "a");
  EXPECT_EQ(reinterpret_cast<JsonNodeRef*>(ref)->GetCount(), 1);
  alignas(4) unsigned char name[8];
  // The reference built by the line above is the object now. The 2 is a length in bytes, one
  // UTF-16 unit.
  foreignCall<GetNameUtf16Fn>(t[34], ref, name, reinterpret_cast<const uint8_t*>(u"名"), 2);
  EXPECT_EQ(units(*reinterpret_cast<Utf16ByteString*>(name)), u"名");
  reinterpret_cast<Utf16ByteString*>(name)->~Utf16ByteString();
  // Only the reference is destroyed; its node stays in the document, which is still alive here.
  foreignCall<DestroyFn>(reinterpret_cast<JsonNodeRef*>(ref)->methodTable()[0], ref);
}

}  // namespace

}  // namespace ks

// The JSON engine when its private heap runs out: for every n, the nth allocation from
// JsonHeap fails and the operation must give exactly its failure result (null, false, the
// status -3, the map unchanged, the old tree kept), free what it half made and not crash.
// Leaks show up in the sanitizer build. The texts handed to callers come from the process
// heap, where running out is fatal; fatal_fault_test sweeps those.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/document.h"
#include "json/engine/json_heap.h"
#include "json/engine/member_map.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/path.h"
#include "json/engine/serializer.h"
#include "json/engine/text.h"
#include "tests/fault/fault_sweep.h"
#include "tests/json/document_test_util.h"
#include "tests/json/engine_test_util.h"

namespace ks {

namespace {

using faulttest::kSweepLimit;
using faulttest::withFault;

// Kinds, member names and item order of a tree without the scalar values, which a tree may
// lose when only a node's text cannot be made (a number without its written form, a string
// left empty): {a:2,b:[3,4]}.
std::string shape(const JsonNode* n) {
  if (n == nullptr) return "-";
  std::string s;
  if (n->kind == kJsonObject || n->kind == kJsonArray) {
    const bool object = n->kind == kJsonObject;
    s += object ? '{' : '[';
    for (int32_t i = 0; i < childCount(n); i++) {
      const JsonNode* c = childAt(n, i);
      if (i) s += ',';
      if (object) {
        const char16_t* k = c->key;
        for (; k && *k; k++) s += *k < 128 ? static_cast<char>(*k) : '?';
        s += ':';
      }
      s += shape(c);
    }
    s += object ? '}' : ']';
    return s;
  }
  return std::to_string(n->kind);
}

// The scalar values of a tree in order, as their bits (a written text may hide a value the
// parse did not read).
std::string values(const JsonNode* n) {
  if (n == nullptr) return "-";
  if (n->kind == kJsonObject || n->kind == kJsonArray) {
    std::string s;
    for (int32_t i = 0; i < childCount(n); i++) s += values(childAt(n, i)) + ' ';
    return s;
  }
  return n->kind == kJsonString ? "s" : std::to_string(n->asInt64());
}

// Whether part is whole with some members and items left out (at any depth).
bool isPart(const JsonNode* part, const JsonNode* whole) {
  if (part == nullptr || whole == nullptr || part->kind != whole->kind) return false;
  if (part->kind == kJsonObject) {
    for (int32_t i = 0; i < childCount(part); i++) {
      const JsonNode* m = childAt(part, i);
      if (!isPart(m, memberNamed(whole, m->key))) return false;
    }
  } else if (part->kind == kJsonArray) {
    int32_t j = 0;
    for (int32_t i = 0; i < childCount(part); i++, j++) {
      while (j < childCount(whole) && !isPart(childAt(part, i), childAt(whole, j))) j++;
      if (j == childCount(whole)) return false;
    }
  }
  return true;
}

JsonNode* nodeOf(const JsonNodeRef& r) {
  return reinterpret_cast<JsonNode*>(static_cast<uintptr_t>(r.GetNodeHandle()));
}

std::string nested(int depth) {
  return std::string(depth, '[') + "1" + std::string(depth, ']');
}

// A tree that makes the engine grow everything it can grow: a map past its first rehash, a
// list past 8 items, a string and numbers with texts, nesting past the copy's and the
// parser's first stack sizes.
std::string bigTree() {
  std::string t = "{\"m\":{";
  for (char c = 'a'; c <= 'l'; c++)
    t += std::string(c == 'a' ? "" : ",") + '"' + c + "\":" + std::to_string(c - 'a');
  t += "},\"list\":[1,2.5,true,null,\"x\",[],{},\"long text for the token\",4,5,6],";
  t += "\"deep\":" + nested(70) + "}";
  return t;
}

class JsonHeapFaults : public DocumentTest {};

// Parsing through the four load methods, in both text forms: the whole tree, or kParseNoMemory with
// the target emptied; the old tree stays when a load cannot make its new root and when the
// parse cannot make its stack, which are the first allocations of each.
TEST_F(JsonHeapFaults, ParseGivesTheTreeOrNoMemory) {
  enum Form { kParseText, kParseUtf16, kLoadText, kLoadUtf16 };
  const std::string texts[] = {bigTree(), "[" + nested(1100) + "]", "{a:'it',b:\"\\u0041\"}",
                               " 42 ", "\"a string\"",
                               // read by the general number road, in a block of its own
                               "[" + std::string(70, '7') + ".5]"};
  const std::string old = "{\"old\":[1,2]}";
  for (const std::string& text : texts) {
    JsonDocument want;
    ASSERT_TRUE(want.LoadText(text.c_str()));
    const std::string wantShape = shape(nodeOf(want));
    const std::string wantValues = values(nodeOf(want));
    const std::u16string wide(text.begin(), text.end());
    for (Form form : {kParseText, kParseUtf16, kLoadText, kLoadUtf16}) {
      uint32_t n = 1;
      for (; n < kSweepLimit; n++) {
        SCOPED_TRACE(text.substr(0, 40) + " form " + std::to_string(form) + " n " +
                     std::to_string(n));
        JsonDocument d;
        ASSERT_TRUE(d.LoadText(old.c_str()));
        int32_t status = 99;
        bool ok = false;
        const bool hit = withFault(n, JsonHeap, [&] {
          switch (form) {
            case kParseText:
              ok = d.ParseText(text.c_str(), {}, &status);
              break;
            case kParseUtf16:
              ok = d.ParseUtf16(view(wide), {}, &status);
              break;
            case kLoadText:
              ok = d.LoadText(text.c_str(), {}, &status);
              break;
            case kLoadUtf16:
              ok = d.LoadUtf16(view(wide), {}, &status);
              break;
          }
        });
        EXPECT_EQ(ok, status == kParseOk);
        if (ok) {
          EXPECT_EQ(shape(nodeOf(d)), wantShape);
          EXPECT_EQ(values(nodeOf(d)), wantValues);  // every value read, none as 0
        } else {
          EXPECT_EQ(status, kParseNoMemory);
          EXPECT_TRUE(hit);
          const std::string after = ks::json(d);
          if (n == 1) {
            EXPECT_EQ(after, old);
          } else {
            EXPECT_TRUE(after == old || childCount(nodeOf(d)) == 0) << after;
          }
        }
        if (!hit) break;
      }
      EXPECT_GT(n, 2u);
    }
  }
}

// newRoot frees its half-made node when the map cannot be made.
TEST_F(JsonHeapFaults, NewRootIsWholeOrNull) {
  for (uint32_t n = 1; n < kSweepLimit; n++) {
    JsonNode* root = nullptr;
    const bool hit = withFault(n, JsonHeap, [&] { root = newRoot(); });
    EXPECT_EQ(root == nullptr, hit) << n;
    if (root != nullptr) {
      EXPECT_EQ(shape(root), "{}");
    }
    freeNode(root);
    if (!hit) break;
  }
}

// A deep copy is null only when its top node cannot be made; otherwise it is the source with
// the children it could not copy left out. The source is only read.
TEST_F(JsonHeapFaults, DeepCopyLeavesOutWhatItCannotCopy) {
  load(bigTree().c_str());
  const std::string before = json();
  const JsonNode* src = nodeOf(doc);
  uint32_t n = 1;
  for (; n < kSweepLimit; n++) {
    JsonNode* copy = nullptr;
    const bool hit = withFault(n, JsonHeap, [&] { copy = deepCopy(src); });
    EXPECT_EQ(copy == nullptr, n == 1) << n;
    if (copy != nullptr) {
      EXPECT_TRUE(isPart(copy, src)) << n << ": " << shape(copy);
      if (!hit) {
        EXPECT_EQ(shape(copy), shape(src));
      }
    }
    freeNode(copy);
    if (!hit) break;
  }
  EXPECT_GT(n, 30u);
  EXPECT_EQ(json(), before);
}

// MergeMembers, AppendItems and MergeJson: true with every member or item merged, or false
// with what was put before the failure kept and nothing else; the source is only read. The
// path is followed under the same faults: it must never lead to another node.
TEST_F(JsonHeapFaults, MergeAndAppendKeepWhatWasPut) {
  enum Op { kMergeMembers, kAppendItems, kMergeJson };
  const struct {
    Op op;
    const char* target;
    const char* path;
    const char* source;
    const char* whole;
  } rows[] = {
      {kMergeMembers, "{\"t\":{\"a\":1,\"x\":[1]}}", "t",
       "{\"x\":[2,3],\"b\":{\"c\":[true]},\"d\":\"s\",\"e\":1,\"f\":2,\"g\":3,\"h\":4,\"i\":5}",
       "{\"t\":{\"a\":1,\"x\":[2,3],\"b\":{\"c\":[true]},\"d\":\"s\",\"e\":1,\"f\":2,\"g\":3,"
       "\"h\":4,\"i\":5}}"},
      {kAppendItems, "{\"t\":[0,{\"k\":1}]}", "t", "[1,[2,[3]],{\"o\":4},5,6,7,8,9]",
       "{\"t\":[0,{\"k\":1},1,[2,[3]],{\"o\":4},5,6,7,8,9]}"},
      {kMergeJson, "{\"a\":{\"x\":1},\"b\":0}", nullptr,
       "{\"a\":{\"y\":2,\"z\":[1,2]},\"c\":3,\"d\":{\"e\":null}}",
       "{\"a\":{\"x\":1,\"y\":2,\"z\":[1,2]},\"b\":0,\"c\":3,\"d\":{\"e\":null}}"},
  };
  for (const auto& row : rows) {
    JsonDocument whole, source;
    ASSERT_TRUE(whole.LoadText(row.whole));
    ASSERT_TRUE(source.LoadText(row.source));
    uint32_t n = 1;
    for (; n < kSweepLimit; n++) {
      SCOPED_TRACE(std::string(row.source) + " n " + std::to_string(n));
      JsonDocument target, original;
      ASSERT_TRUE(target.LoadText(row.target));
      ASSERT_TRUE(original.LoadText(row.target));
      bool ok = false;
      const bool hit = withFault(n, JsonHeap, [&] {
        switch (row.op) {
          case kMergeMembers:
            ok = target.MergeMembers(row.path, &source);
            break;
          case kAppendItems:
            ok = target.AppendItems(row.path, &source);
            break;
          case kMergeJson:
            ok = target.MergeJson(row.path, row.source, {}, true);
            break;
        }
      });
      if (ok) {
        // Every member or item arrived, though a copy may lack children it could not copy.
        EXPECT_TRUE(isPart(nodeOf(target), nodeOf(whole))) << shape(nodeOf(target));
        const Utf16ByteView at = Utf16ByteView::ofText(row.path ? u"t" : nullptr);
        EXPECT_EQ(childCount(resolveForRead(nodeOf(target), at)),
                  childCount(resolveForRead(nodeOf(whole), at)));
        if (!hit) {
          EXPECT_EQ(shape(nodeOf(target)), shape(nodeOf(whole)));
        }
      } else {
        EXPECT_TRUE(hit);
        EXPECT_TRUE(isPart(nodeOf(target), nodeOf(whole))) << shape(nodeOf(target));
        EXPECT_TRUE(isPart(nodeOf(original), nodeOf(target))) << shape(nodeOf(target));
      }
      EXPECT_EQ(ks::json(source), row.source);
      if (!hit) break;
    }
    EXPECT_GT(n, 3u);
  }
}

// Adding the 9th name rehashes the map; a failed rehash, name copy or order append gives -1
// and leaves the members as they were, all still found by name.
TEST_F(JsonHeapFaults, MemberInsertWithRehash) {
  const char16_t* names[] = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"};
  uint32_t n = 1;
  for (; n < kSweepLimit; n++) {
    Tree t;
    for (const char16_t* name : names) ASSERT_TRUE(putMember(t.get(), name, 1, newNull(t.get())));
    MemberMap* map = t->map();
    ASSERT_EQ(map->count, map->threshold);
    JsonNode* added = newNull(t.get());
    int32_t rc = 99;
    const bool hit = withFault(n, JsonHeap, [&] { rc = mapInsert(map, u"i", 1, added); });
    if (rc == 0) {
      EXPECT_EQ(map->count, 9);
      EXPECT_EQ(map->bucketCount, 23);
      EXPECT_EQ(findMember(map, u"i"), added);
      added->parent = t.get();
    } else {
      EXPECT_EQ(rc, -1) << n;
      EXPECT_TRUE(hit);
      if (n == 1) {
        EXPECT_EQ(map->bucketCount, 11);
      }
      EXPECT_EQ(map->count, 8);
      EXPECT_EQ(findMember(map, u"i"), nullptr);
      freeNode(added);
    }
    EXPECT_EQ(shape(t.get()).substr(0, 32), "{a:0,b:0,c:0,d:0,e:0,f:0,g:0,h:0");
    for (const char16_t* name : names) EXPECT_NE(findMember(map, name), nullptr);
    if (!hit) break;
  }
  EXPECT_GT(n, 1u);
}

// The document methods that add a member: a reference without a value and the object as it
// was, or the new member in its place.
TEST_F(JsonHeapFaults, AddAndInsertMemberAtTheThreshold) {
  const char* eight = "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8}";
  for (bool insert : {false, true}) {
    uint32_t n = 1;
    for (; n < kSweepLimit; n++) {
      load(eight);
      JsonNodeRef r;
      const bool hit = withFault(n, JsonHeap, [&] {
        r = insert ? doc.InsertMember(nullptr, 0, "i", 5) : doc.AddMember(nullptr, "i", 5);
      });
      const std::string now = json();
      if (r.HasValue()) {
        EXPECT_EQ(
            now,
            insert ? "{\"i\":[],\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8}"
                   : "{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5,\"f\":6,\"g\":7,\"h\":8,\"i\":[]}");
      } else {
        EXPECT_TRUE(hit);
        EXPECT_EQ(now, eight) << n;
      }
      if (!hit) break;
    }
    EXPECT_GT(n, 2u);
  }
}

// Writers that follow a path: when memory runs out they fail, or write where the path leads;
// never on a node above it (the values beside the path stay as they were).
TEST_F(JsonHeapFaults, PathWritesNeverLandElsewhere) {
  const char* start = "{\"a\":{\"b\":{\"c\":1},\"keep\":[1]},\"keep\":2}";
  const struct {
    const char* name;
    bool (*write)(JsonDocument&);
    const char* written;  // a.b when the write succeeded
  } writers[] = {
      {"SetText", [](JsonDocument& d) { return d.SetText("a.b.c", "x"); }, R"({"c":"x"})"},
      {"SetInt", [](JsonDocument& d) { return d.SetInt("a.b.c", 7); }, R"({"c":7})"},
      {"AppendNew", [](JsonDocument& d) { return d.AppendNew("a.b.c", 0).HasValue(); },
       R"({"c":[null]})"},
      {"RemoveMember", [](JsonDocument& d) { return d.RemoveMember("a.b", "c"); }, "{}"},
      {"SetCopy",
       [](JsonDocument& d) {
         JsonNodeRef keep = d.GetNode("keep");
         return d.SetCopy("a.b.c", &keep);
       },
       R"({"c":2})"},
  };
  for (const auto& w : writers) {
    uint32_t n = 1;
    for (; n < kSweepLimit; n++) {
      SCOPED_TRACE(std::string(w.name) + " n " + std::to_string(n));
      load(start);
      bool ok = false;
      const bool hit = withFault(n, JsonHeap, [&] { ok = w.write(doc); });
      EXPECT_EQ(doc.GetInt("keep"), 2);
      EXPECT_EQ(doc.GetCount("a.keep"), 1);
      EXPECT_EQ(doc.GetKind("a.b"), kJsonObject);
      if (!ok) {
        EXPECT_TRUE(hit);
      } else {
        EXPECT_EQ(take(doc.GetJson("a.b")), w.written);
      }
      if (!hit) break;
    }
    EXPECT_GT(n, 1u);
  }
}

// A buffer that cannot grow gives the empty result, never a shortened text.
TEST_F(JsonHeapFaults, SerializerGivesTheWholeTextOrNothing) {
  load(bigTree().c_str());
  const std::u16string whole = write(nodeOf(doc));
  ASSERT_GT(whole.size(), 200u);
  for (bool gbk : {false, true}) {
    uint32_t n = 1;
    for (; n < kSweepLimit; n++) {
      std::u16string got;
      const bool hit = withFault(n, JsonHeap, [&] {
        if (gbk) {
          HeapText t(toJsonText(nodeOf(doc), false, true, 4));
          got.assign(t.get(), t.get() + t.size());
        } else {
          Utf16ByteString s = toJsonUtf16(nodeOf(doc), false, true, 4);
          EXPECT_EQ(s.size(), 2 * s.length() + 2);
          got.assign(s.units(), s.length());
        }
      });
      EXPECT_TRUE(got == whole || got.empty()) << "n " << n << ": " << ascii(got).substr(0, 80);
      if (!hit) break;
    }
    // The GBK road writes straight into a process-heap block; only its working blocks come
    // from JsonHeap, so its sweep is short.
    EXPECT_GT(n, gbk ? 1u : 3u);
  }
}

}  // namespace

namespace {

// A source that lies inside the value a copying method writes: the method must copy it before
// the write walk frees it, also when memory runs out while it looks at the path. (Reading the
// freed source is what the sanitizer build reports.)
TEST_F(JsonHeapFaults, SourceInsideTheTargetIsCopiedBeforeItIsFreed) {
  const char* methods[] = {"SetCopy", "PutMemberCopy", "MergeMembers"};
  for (const char* method : methods) {
    uint32_t n = 1;
    for (; n < kSweepLimit; n++) {
      SCOPED_TRACE(std::string(method) + " n " + std::to_string(n));
      load("{\"a\":[{\"b\":1}]}");
      JsonNodeRef item = doc.GetNode("a[0]");
      ASSERT_TRUE(item.HasValue());
      bool ok = false;
      // Following a.x makes a an object: the array holding the source goes.
      const bool hit = withFault(n, JsonHeap, [&] {
        if (method[0] == 'S') ok = doc.SetCopy("a.x", &item);
        if (method[0] == 'P') ok = doc.PutMemberCopy("a", "x", &item);
        if (method[0] == 'M') ok = doc.MergeMembers("a.x", &item);
      });
      if (ok) {
        // The copy is an object; a member it could not copy is left out.
        EXPECT_EQ(kindOf(resolveForRead(nodeOf(doc), Utf16ByteView::ofText(u"a.x"))), kJsonObject);
      }
      if (!hit) {
        EXPECT_TRUE(ok);
        break;
      }
    }
    EXPECT_GT(n, 2u);
  }
}

}  // namespace

}  // namespace ks

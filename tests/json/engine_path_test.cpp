// Paths: the segment grammar with its escapes and bracket rules, and the read, write and
// existence walks.
#include <string>

#include "engine_test_util.h"
#include "json/engine/path.h"

namespace ks {

namespace {

// The parsed steps written as |name and #index, for comparison.
std::u16string steps(const std::u16string& path) {
  PtrList* segs = parsePath(JsonHeap, view(path));
  if (segs == nullptr) return u"<none>";
  std::u16string r;
  for (int32_t i = 0; i < segs->count; i++) {
    auto* s = static_cast<PathSegment*>(segs->items[i]);
    if (s->segKind == kSegMember) {
      r += u"|" + textOf(s->name);
    } else {
      char b[16];
      snprintf(b, sizeof b, "#%d", s->index);
      for (const char* p = b; *p; p++) r += static_cast<char16_t>(*p);
    }
  }
  freePath(segs);
  return r;
}

TEST_F(EngineTest, PathGrammar) {
  struct Case {
    std::u16string path, steps;
  } cases[] = {
      {u"a.b[2].c", u"|a|b#2|c"},
      {u"a..b", u"|a|b"},
      {u".a", u"|a"},
      {u"a.", u"|a"},
      {u"a\\.b", u"|a.b"},      // one member named a.b
      {u"a\\\\b", u"|a\\b"},    // a\b
      {u"a\\xb", u"|a\\xb"},    // other backslashes stay
      {u"a\\[0\\]", u"|a[0]"},  // the member named a[0]
      {u"a\\", u"|a\\"},
      {u"[]", u"#-1"},
      {u"a[0]b", u"|a#0|b"},
      {u"a[1", u"|a|1"},  // unclosed bracket: the rest is a name
      {u"ab]c", u"|c"},   // ']' before any '[' drops the pending name
      {u"a[x]", u"|a#0"},
      {u"a[-5]", u"|a#-5"},
      {u"a[b.c]", u"|a|b#0"},  // '.' ends a name also between brackets
      {u"[0][1]", u"#0#1"},
      {u" a ", u"| a "},
      {u"\x4E2D.\x6587", u"|\x4E2D|\x6587"},
      {u".", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ascii(steps(c.path)), ascii(c.steps)) << ascii(c.path);
  EXPECT_EQ(steps(u""), u"<none>");
  EXPECT_EQ(parsePath(JsonHeap, Utf16ByteView()), nullptr);
  EXPECT_EQ(parsePath(JsonHeap, Utf16ByteView(u"\0a", 4)), nullptr);
}

TEST_F(EngineTest, ReadPaths) {
  Tree t;
  ASSERT_EQ(parse(t.get(),
                  u"{\"a\":{\"x\":1,\"y\":2},\"b\":[10,[20,21]],\"a.b\":3,\"s\":\"t\","
                  u"\"n\":null,\"A\":4}"),
            kParseOk);
  struct Case {
    std::u16string path;
    std::u16string json;  // of the node found, or "-" when none
  } cases[] = {
      {u"", u"-root"},
      {u"a.x", u"1"},
      {u"a[1]", u"2"},  // index into an object: insertion order
      {u"b[1][0]", u"20"},
      {u"b[2]", u"-"},
      {u"b[-1]", u"-"},
      {u"b[]", u"-"},
      {u"b[x]", u"10"},  // StrToIntW of x is 0
      {u"a\\.b", u"3"},
      {u"a.b", u"-"},
      {u"a.z", u"-"},
      {u"s[0]", u"-"},
      {u"n[0]", u"-"},
      {u"b[0][0]", u"-"},
      {u"a", u"{\"x\":1,\"y\":2}"},
      {u"[5]", u"4"},
      {u"A", u"4"},
  };
  for (const Case& c : cases) {
    JsonNode* n = resolveForRead(t.get(), view(c.path));
    std::u16string got = n == nullptr ? u"-" : n == t.get() ? u"-root" : write(n);
    EXPECT_EQ(ascii(got), ascii(c.json)) << ascii(c.path);
    EXPECT_EQ(pathExists(t.get(), view(c.path)), n != nullptr && !c.path.empty()) << ascii(c.path);
  }
  // A path of separators alone has no steps: it reads the start, which exists.
  EXPECT_EQ(resolveForRead(t.get(), view(u".")), t.get());
  EXPECT_TRUE(pathExists(t.get(), view(u".")));
  EXPECT_FALSE(pathExists(t.get(), Utf16ByteView()));
  EXPECT_EQ(resolveForRead(nullptr, view(u"a")), nullptr);
  EXPECT_FALSE(pathExists(nullptr, view(u"a")));
  EXPECT_EQ(resolveForRead(t.get(), Utf16ByteView()), t.get());
}

TEST_F(EngineTest, WritePaths) {
  struct Case {
    std::u16string before, path, after;
    std::u16string retyped;  // the node the walk retypes first, as it was; "-" for none
  } cases[] = {
      {u"{\"a\":\"text\"}", u"a.b", u"{\"a\":{\"b\":null}}", u"\"text\""},
      // first step an index: the root becomes an array
      {u"{\"a\":1}", u"[0]", u"[null]", u"{\"a\":1}"},
      {u"{\"a\":{\"x\":1,\"y\":2,\"z\":3}}", u"a[]", u"{\"a\":[null,null,null,null]}",
       u"{\"x\":1,\"y\":2,\"z\":3}"},
      {u"{\"a\":[1]}", u"a[-5]", u"{\"a\":[1,null]}", u"-"},
      {u"{}", u"a[3]", u"{\"a\":[null,null,null,null]}", u"-"},
      {u"{\"a\":[1,2]}", u"a[0]", u"{\"a\":[1,2]}", u"-"},
      {u"[1]", u"[]", u"[1,null]", u"-"},
      {u"{}", u"a.b.c", u"{\"a\":{\"b\":{\"c\":null}}}", u"-"},
      {u"{\"a\":[{}]}", u"a[0].k", u"{\"a\":[{\"k\":null}]}", u"-"},
      {u"{\"a\":5}", u"a[1].b", u"{\"a\":[null,{\"b\":null}]}", u"5"},
      {u"{\"a\":[{\"b\":1}]}", u"a[0].b.c", u"{\"a\":[{\"b\":{\"c\":null}}]}", u"1"},
      {u"{\"a\":[{\"b\":1}]}", u"a.b", u"{\"a\":{\"b\":null}}", u"[{\"b\":1}]"},
      {u"{}", u"", u"{}", u"-"},
  };
  for (const Case& c : cases) {
    Tree t;
    ASSERT_EQ(parse(t.get(), c.before), kParseOk);
    // The dry run answers without changing anything.
    bool known = false;
    const JsonNode* retyped = firstRetypedForWrite(t.get(), view(c.path), &known);
    EXPECT_TRUE(known) << ascii(c.path);
    EXPECT_EQ(ascii(retyped == nullptr ? u"-" : write(retyped)), ascii(c.retyped)) << ascii(c.path);
    EXPECT_EQ(ascii(write(t.get())), ascii(c.before)) << ascii(c.path);
    JsonNode* n = resolveForWrite(t.get(), view(c.path));
    ASSERT_NE(n, nullptr) << ascii(c.path);
    EXPECT_EQ(ascii(write(t.get())), ascii(c.after)) << ascii(c.before) << " " << ascii(c.path);
  }
  Tree t;
  EXPECT_EQ(resolveForWrite(t.get(), view(u"")), t.get());
  EXPECT_EQ(resolveForWrite(nullptr, view(u"a")), nullptr);
  JsonNode* last = resolveForWrite(t.get(), view(u"x[2]"));
  EXPECT_EQ(last, childAt(memberNamed(t.get(), u"x"), 2));
}

}  // namespace

}  // namespace ks

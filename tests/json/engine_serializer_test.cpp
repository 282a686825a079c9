// Serializer: compact and pretty layouts, escaping of names and values, numbers as written,
// buffer growth and the code page 936 result; ordering of members and items.
#include <string>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "engine_test_util.h"
#include "json/engine/member_map.h"
#include "json/engine/path.h"
#include "json/engine/sort.h"

namespace ks {

namespace {

TEST_F(EngineTest, PrettyLayout) {
  struct Case {
    std::u16string text, pretty;
  } cases[] = {
      {uR"({"a":1,"b":[1,2],"c":{"d":"x"}})",
       u"{\r\n\t\"a\":1,\r\n\t\"b\":[1,2],\r\n\t\"c\":{\r\n\t\t\"d\":\"x\"\r\n\t}\r\n}"},
      {uR"({"a":[{"b":1}]})", u"{\r\n\t\"a\":[{\r\n\t\t\t\"b\":1\r\n\t\t}]\r\n}"},
      {u"{}", u"{\r\n}"},
      {u"[]", u"[]"},
      {uR"([{}])", u"[{\r\n\t}]"},
      {uR"({"a":{}})", u"{\r\n\t\"a\":{\r\n\t}\r\n}"},
      {uR"([1,[2,"x"]])", uR"([1,[2,"x"]])"},
  };
  for (const Case& c : cases) {
    Tree t;
    ASSERT_EQ(parse(t.get(), c.text), kParseOk);
    EXPECT_EQ(ascii(write(t.get(), true)), ascii(c.pretty)) << ascii(c.text);
    EXPECT_EQ(ascii(write(t.get(), false)), ascii(c.text));
  }
}

TEST_F(EngineTest, EscapingNamesAndValues) {
  Tree t;
  ASSERT_EQ(parse(t.get(), uR"({"a/b":"c/d"})"), kParseOk);
  EXPECT_EQ(ascii(write(t.get(), false, true)), ascii(uR"({"a\/b":"c/d"})"));
  EXPECT_EQ(ascii(write(t.get(), false, false)), ascii(uR"({"a/b":"c/d"})"));

  Tree s;
  putMember(s.get(), u"k\t\"\\", 4, newString(s.get(), u"\t\r\n\"\\\b\f\x01\x4E2D/", 10));
  EXPECT_EQ(ascii(write(s.get(), false, true)),
            ascii(u"{\"k\\t\\\"\\\\\":\"\\t\\r\\n\\\"\\\\\\b\\f\x01\x4E2D/\"}"));
  EXPECT_EQ(ascii(write(s.get(), false, false)),
            ascii(u"{\"k\t\"\\\":\"\t\r\n\"\\\b\f\x01\x4E2D/\"}"));

  char16_t out[8];
  EXPECT_EQ(escapeNameText(u"/\b", 2, out), 4);
  EXPECT_EQ(std::u16string(out, 4), u"\\/\\b");
  EXPECT_EQ(escapeValueText(u"/\b", 2, out), 3);
  EXPECT_EQ(std::u16string(out, 3), u"/\\b");
}

TEST_F(EngineTest, ScalarsAsWritten) {
  Tree t;
  ASSERT_EQ(parse(t.get(), uR"([1.50,1e3,+5,007,true,false,null,""])"), kParseOk);
  appendChild(t.get(), newInt64(t.get(), -42));
  appendChild(t.get(), newDouble(t.get(), 0.1));
  JsonNode* b = newBool(t.get(), true);
  b->value.halves[0] = 0;  // written by its value, not by its text
  appendChild(t.get(), b);
  JsonNode* cleared = newInt64(t.get(), 5);
  clearContent(cleared);  // a number without text writes nothing
  appendChild(t.get(), cleared);
  EXPECT_EQ(ascii(write(t.get())), "[1.50,1e3,+5,007,true,false,null,\"\",-42,0.1,false,]");
}

TEST_F(EngineTest, NoNodeAndBufferGrowth) {
  Utf16ByteString none = toJsonUtf16(nullptr, false, true, 0);
  EXPECT_EQ(none.size(), 2);
  EXPECT_EQ(none.units()[0], 0);
  HeapText noneText(toJsonText(nullptr, false, true, 0));
  EXPECT_STREQ(noneText.get(), "");

  Tree t;
  std::u16string text = u"[";
  for (int i = 0; i < 3000; i++) text += i ? u",\"\x4E2D\x6587\"" : u"\"\x4E2D\x6587\"";
  text += u"]";
  ASSERT_EQ(parse(t.get(), text), kParseOk);
  for (int32_t initial : {0, 1, 5, 100000}) {
    Utf16ByteString s = toJsonUtf16(t.get(), false, true, initial);
    EXPECT_EQ(s.size(), static_cast<int32_t>(2 * text.size() + 2));
    EXPECT_EQ(std::u16string(s.units(), s.length()), text);
  }
  HeapText gbk(toJsonText(t.get(), false, true, 16));
  EXPECT_EQ(gbk.size(), 3000u * 6 + 2999 + 2);
  EXPECT_EQ(std::string(gbk.get(), 7), KS_GBK("[\"中文\""));

  TextBuffer* buf = bufCreate(JsonHeap, 4);
  ASSERT_NE(buf, nullptr);
  EXPECT_EQ(buf->capacityBytes, 10);
  EXPECT_TRUE(bufAppendText(buf, u"abcd"));
  EXPECT_EQ(buf->capacityBytes, 10);
  EXPECT_TRUE(bufAppendChar(buf, u'e'));  // checks room for two units
  EXPECT_EQ(buf->capacityBytes, 2 * 10 + 4 + 2);
  EXPECT_TRUE(bufAppendUnits(buf, u"fgh", 3));
  EXPECT_EQ(buf->length, 8);
  EXPECT_EQ(std::u16string(buf->chars), u"abcdefgh");
  bufFree(buf);
}

TEST_F(EngineTest, TextThatCannotGrowGivesTheEmptyResult) {
  // A pretty deep object whose indentation outgrows the buffer's limit: no shortened text comes
  // back as if it were whole, from either entry point; a text within the limit still does.
  Tree t;
  std::u16string deep;
  for (int i = 0; i < 200; i++) deep += u"{\"a\":";
  deep += u"1" + std::u16string(200, u'}');
  ASSERT_EQ(parse(t.get(), deep), kParseOk);
  struct Restore {
    int64_t old = ks::setTextBufferLimit(16 * 1024);
    ~Restore() { ks::setTextBufferLimit(old); }
  } limit;
  for (int32_t initial : {0, 8}) {
    Utf16ByteString u = toJsonUtf16(t.get(), true, true, initial);
    EXPECT_EQ(u.size(), 2);
    EXPECT_EQ(u.units()[0], 0);
    HeapText gbk(toJsonText(t.get(), true, true, initial));
    ASSERT_NE(gbk.raw(), nullptr);
    EXPECT_STREQ(gbk.get(), "");
    EXPECT_EQ(write(t.get(), false), deep) << "the compact text fits";
    EXPECT_EQ(std::string(HeapText(toJsonText(t.get(), false, true, initial)).get()).size(),
              deep.size());
  }
  // writeValue stops at the piece that does not fit and says so; the buffer keeps its zeros.
  TextBuffer* buf = bufCreate(JsonHeap, 0);
  ASSERT_NE(buf, nullptr);
  EXPECT_FALSE(writeValue(t.get(), buf, true, true, 0));
  EXPECT_GT(buf->length, 0);
  EXPECT_EQ(buf->chars[buf->length], 0);
  bufFree(buf);
}

// Both number kinds are compared as doubles, so 3 and 1.50 can be ordered together; a nonzero flag
// reverses the order.
int32_t byValue(const JsonNode* a, const JsonNode* b, int32_t flag, void*) {
  const double x = a->kind == kJsonInt64 ? static_cast<double>(a->asInt64()) : a->asDouble();
  const double y = b->kind == kJsonInt64 ? static_cast<double>(b->asInt64()) : b->asDouble();
  const int32_t r = x < y ? -1 : x > y ? 1 : 0;
  return flag ? -r : r;
}

TEST_F(EngineTest, SortByKeyAndWithRoutine) {
  Tree t;
  ASSERT_EQ(parse(t.get(), uR"({"b":1,"C":2,"a":3})"), kParseOk);
  ASSERT_TRUE(sortByKey(t.get(), false, false));
  EXPECT_EQ(ascii(write(t.get())), ascii(uR"({"a":3,"b":1,"C":2})"));
  ASSERT_TRUE(sortByKey(t.get(), true, false));
  EXPECT_EQ(ascii(write(t.get())), ascii(uR"({"C":2,"b":1,"a":3})"));
  EXPECT_EQ(textOf(resolveForRead(t.get(), view(u"[0]"))->key), u"C");
  EXPECT_EQ(memberNamed(t.get(), u"a")->asInt64(), 3) << "lookups are unaffected";
  ASSERT_TRUE(sortByKey(t.get(), false, true));
  EXPECT_EQ(ascii(write(t.get())), ascii(uR"({"a":3,"b":1,"C":2})"));
  // Later members still go to the end.
  putMember(t.get(), u"0", 1, newNull(t.get()));
  EXPECT_EQ(textOf(childAt(t.get(), 3)->key), u"0");

  // The comparers on members a and b of one object, both ways round: the sign ascending
  // gives (descending gives its opposite). Without regard to case x and X are equal; with it
  // x goes first.
  Tree xs;
  ASSERT_EQ(parse(xs.get(), uR"({"x":1,"X":2,"a":3,"B":4,"s":"text"})"), kParseOk);
  const struct {
    const char16_t* a;
    const char16_t* b;
    int32_t ignoreCase;
    int sign;
  } pairs[] = {
      {u"a", u"x", 0, -1}, {u"x", u"a", 0, 1}, {u"x", u"X", 0, -1}, {u"X", u"x", 0, 1},
      {u"x", u"X", 1, 0},  {u"X", u"x", 1, 0}, {u"a", u"B", 0, -1}, {u"B", u"a", 1, 1},
  };
  auto sign = [](int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  for (const auto& p : pairs) {
    const JsonNode* a = memberNamed(xs.get(), p.a);
    const JsonNode* b = memberNamed(xs.get(), p.b);
    EXPECT_EQ(sign(keyAscending(a, b, p.ignoreCase, nullptr)), p.sign)
        << ascii(p.a) << " " << ascii(p.b) << " " << p.ignoreCase;
    EXPECT_EQ(sign(keyDescending(a, b, p.ignoreCase, nullptr)), -p.sign)
        << ascii(p.a) << " " << ascii(p.b) << " " << p.ignoreCase;
  }
  EXPECT_FALSE(sortByKey(memberNamed(xs.get(), u"s"), false, false));
  EXPECT_EQ(ascii(write(xs.get())), ascii(uR"({"x":1,"X":2,"a":3,"B":4,"s":"text"})"));

  Tree arr;
  ASSERT_EQ(parse(arr.get(), u"[3,1.50,-2,10,0]"), kParseOk);
  EXPECT_FALSE(sortByKey(arr.get(), false, false));
  EXPECT_FALSE(sortByKey(nullptr, false, false));
  sortWith(arr.get(), byValue, 0);
  EXPECT_EQ(ascii(write(arr.get())), "[-2,0,1.50,3,10]");
  sortWith(arr.get(), byValue, 1);
  EXPECT_EQ(ascii(write(arr.get())), "[10,3,1.50,0,-2]");

  Tree one;
  ASSERT_EQ(parse(one.get(), u"{}"), kParseOk);
  EXPECT_FALSE(sortByKey(one.get(), false, false)) << "an object without a member map";
  ASSERT_EQ(parse(one.get(), uR"({"x":1})"), kParseOk);
  EXPECT_TRUE(sortByKey(one.get(), false, false));
}

}  // namespace

}  // namespace ks

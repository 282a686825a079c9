// Parser: what each kind of text becomes, the status codes with their error positions, the
// two options, escapes, numbers and the target's identity.
#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "engine_test_util.h"
#include "json/engine/parser.h"
#include "json/engine/scanner.h"

namespace ks {

namespace {

struct Case {
  std::u16string text;
  uint32_t options;
  int32_t status;
  int32_t errorPos;
  std::u16string written;  // compact, escaped text of the target afterwards
};

void runCases(const Case* cases, size_t n) {
  for (size_t i = 0; i < n; i++) {
    const Case& c = cases[i];
    Tree t;
    int32_t pos = 12345;
    EXPECT_EQ(parse(t.get(), c.text, c.options, &pos), c.status) << ascii(c.text);
    EXPECT_EQ(pos, c.errorPos) << ascii(c.text);
    EXPECT_EQ(ascii(write(t.get())), ascii(c.written)) << ascii(c.text);
  }
}

TEST_F(EngineTest, ParserAcceptsLenientText) {
  const Case cases[] = {
      {uR"({"a":1,"b":[true,null],"c":{"d":"x"}})", 1, 0, 0,
       uR"({"a":1,"b":[true,null],"c":{"d":"x"}})"},
      {uR"({a:1})", 1, 0, 0, uR"({"a":1})"},
      {uR"({'a':'x'})", 1, 0, 0, uR"({"a":"x"})"},
      {uR"({ a b :1})", 1, 0, 0, uR"({"a ":1})"},  // an unquoted name ends at its length
      {uR"([1,2,])", 1, 0, 0, uR"([1,2])"},
      {uR"([,1])", 1, 0, 0, uR"([1])"},
      {uR"([1,,2])", 1, 0, 0, uR"([1,2])"},
      {uR"({"a":1,})", 1, 0, 0, uR"({"a":1})"},
      {uR"([[1] 2])", 1, 0, 0, uR"([[1],2])"},
      {uR"([[1],{}])", 1, 0, 0, uR"([[1],{}])"},
      {uR"({"a":1,"a":2,"b":3})", 1, 0, 0, uR"({"a":2,"b":3})"},
      {uR"({"a":1}{"b":2})", 1, 0, 0, uR"({"a":1,"b":2})"},  // more members for the same target
      {uR"({"a":1}[2])", 1, 0, 0, uR"([2])"},
      {u" \t\r\n[ 1 , \"x\" ]\r\n", 1, 0, 0, uR"([1,"x"])"},
      {uR"({"a":{"b":{"c":[[],{}]}}})", 1, 0, 0, uR"({"a":{"b":{"c":[[],{}]}}})"},
      {uR"({"a\"b":1})", 1, 0, 0, uR"({"a\"b":1})"},
      {u"{\"a\" :1,'b'\t:2}", 1, 0, 0, uR"({"a":1,"b":2})"},  // layout before the colon
      {uR"({"\u0041":1})", 1, 0, 0, uR"({"A":1})"},
      {uR"({"\u0000":1})", 1, 0, 0, uR"({"":1})"},  // the name decodes to nothing
      {uR"(["x",'y',"it's"])", 1, 0, 0, uR"(["x","y","it's"])"},
      {uR"(["a:b}c"])", 1, 0, 0, uR"(["a:b}c"])"},
      {uR"({})", 1, 0, 0, uR"({})"},
      {uR"([])", 1, 0, 0, uR"([])"},
      {u"", 1, 0, 0, uR"({})"},  // only the NUL
      {u" \t ", 1, 0, 0, uR"({})"},
  };
  runCases(cases, std::size(cases));
}

TEST_F(EngineTest, ParserStatusCodesAndPositions) {
  const Case cases[] = {
      {uR"({"a":1,,"b":2})", 1, kParseBadValue, 0, uR"({})"},
      {uR"({"a"})", 1, kParseBadValue, 0, uR"({})"},  // a name without a colon
      {uR"({"a")", 1, kParseBadValue, 0, uR"({})"},   // the text ends after the name
      {uR"({"a":)", 1, kParseBadValue, 5, uR"({})"},
      {uR"({:1})", 1, kParseBadStructure, 1, uR"({})"},
      {uR"({"":1})", 1, kParseBadStructure, 3, uR"({})"},
      {uR"({"a":tru})", 1, kParseBadValue, 5, uR"({})"},
      {uR"({"a":True})", 1, kParseBadValue, 5, uR"({})"},
      {uR"({"a": 1x})", 1, kParseBadValue, 6, uR"({})"},
      {uR"([tru])", 1, kParseBadValue, 1, uR"([])"},  // the target stays an empty array
      {uR"([1,2)", 1, kParseUnclosed, 5, uR"([])"},
      {uR"({"a":{)", 1, kParseUnclosed, 7, uR"({})"},
      {uR"({"a":"x)", 1, kParseOpenQuote, 2, uR"({})"},
      {uR"([1,"x)", 1, kParseOpenQuote, 3, uR"([])"},
      {uR"({"a":1 {}})", 1, kParseBadValue, 5, uR"({})"},  // a container after value units
      {uR"([1 [2]])", 1, kParseBadValue, 1, uR"([])"},
      {uR"({{}})", 1, kParseBadStructure, 1, uR"({})"},  // a container with no name
      {uR"([[1]{}])", 1, kParseBadStructure, 4, uR"([])"},
      {uR"({"a"x:1})", 1, kParseBadStructure, 4, uR"({})"},  // units between name and colon
      {uR"({a"b":1})", 1, kParseBadStructure, 2, uR"({})"},  // at the quote after name units
      {uR"({"a"'b':1})", 1, kParseBadStructure, 4, uR"({})"},
      {uR"({"a":1, b "c":2})", 1, kParseBadStructure, 10, uR"({})"},
      {uR"({""  "a":1})", 1, kParseBadStructure, 6, uR"({})"},
      {uR"({1})", 1, kParseBadValue, 0, uR"({})"},
      {uR"({"a":1}x)", 1, kParseBadValue, 0, uR"({})"},
      {uR"([1]])", 1, kParseBadValue, 0, uR"([])"},
      {uR"({}x)", 1, kParseBadValue, 0, uR"({})"},
      {uR"({"a":[1,2})", 1, kParseBadValue, 8, uR"({})"},  // '}' is part of the item 2}
      {uR"(1.2.3)", 1, kParseBadValue, 0, uR"({})"},
      {uR"(0x10)", 1, kParseBadValue, 0, uR"({})"},
      {uR"( "abc")", 1, kParseBadValue, 0, uR"({})"},
      {uR"([1e5e5])", 1, kParseBadValue, 1, uR"([])"},
      {uR"(["a\)", 1, kParseOpenQuote, 1, uR"([])"},
      {uR"({"a\)", 1, kParseBadValue, 0, uR"({})"},
      {uR"([1\)", 1, kParseBadValue, 1, uR"([])"},
  };
  runCases(cases, std::size(cases));
}

TEST_F(EngineTest, ParserBareValuesAndIgnoreOutside) {
  const Case cases[] = {
      {uR"("abc")", 1, 0, 0, uR"("abc")"},
      {u"42", 1, 0, 0, u"42"},
      {u" 42 ", 1, 0, 0, u" 42 "},  // numText keeps the blanks
      {u"null", 1, 0, 0, u"null"},
      {u"true", 1, 0, 0, u"true"},
      {uR"("a{}b")", 1, 0, 0, uR"("a{}b")"},
      {u"42", 2, 0, 0, u"{}"},
      {uR"({}x)", 2, 0, 0, u"{}"},
      {uR"(x{"a":1}y)", 2, 0, 0, uR"({"a":1})"},
      {uR"("abc")", 2, 0, 0, u"{}"},
      // A bare value made before a container opened and closed on the target, escapes decoded.
      {uR"("a\"[1]\"b")", 1, 0, 0, uR"("a\"[1]\"b")"},
  };
  runCases(cases, std::size(cases));
  Tree t;
  ASSERT_EQ(parse(t.get(), u"42"), kParseOk);
  EXPECT_EQ(kindOf(t.get()), kJsonInt64);
  EXPECT_EQ(t->asInt64(), 42);
}

TEST_F(EngineTest, ParserEscapes) {
  const Case cases[] = {
      {uR"(["\u0041"])", 1, 0, 0, uR"(["A"])"},
      {uR"(["\u0000"])", 1, 0, 0, uR"([""])"},
      {uR"(["x\u0000y"])", 1, 0, 0, uR"(["xy"])"},
      {uR"(["\u0041"])", 0, 0, 0, uR"(["\\u0041"])"},  // kept as written
      {uR"(["\u00e9\u4E2D"])", 1, 0, 0, u"[\"\u00e9\u4E2D\"]"},
      {uR"(["\uD83D\uDE00"])", 1, 0, 0, u"[\"\xD83D\xDE00\"]"},
      {uR"(["\u12"])", 1, kParseOpenQuote, 1, u"[]"},  // \u always spans six units
      {uR"(["a\nb"])", 1, 0, 0, uR"(["a\r\nb"])"},
      {uR"(["a\r\nb"])", 1, 0, 0, uR"(["a\r\nb"])"},
      {uR"(["\nb"])", 1, 0, 0, uR"(["\r\nb"])"},    // after the opening quote
      {uR"({"\nb":1})", 1, 0, 0, uR"({"\nb":1})"},  // LF alone at the start of a name
      {uR"(["\/\\\"\b\f\t"])", 1, 0, 0, uR"(["/\\\"\b\f\t"])"},
      {uR"(["\\u0041"])", 1, 0, 0, uR"(["\\u0041"])"},  // the produced backslash is not looked at
      {uR"(['it\'s'])", 1, 0, 0, uR"(["it\\'s"])"},
      {uR"(["\q"])", 1, 0, 0, uR"(["\\q"])"},
  };
  runCases(cases, std::size(cases));
  char16_t text[] = u"a\\tb\\\\\\n";
  EXPECT_EQ(unescapeText(text, true), 6);
  EXPECT_EQ(std::u16string(text, 8), std::u16string(u"a\tb\\\r\n\0\0", 8));
  char16_t shortEscape[] = u"x\\u12";  // too short to decode
  EXPECT_EQ(unescapeText(shortEscape, true), 5);
  EXPECT_EQ(std::u16string(shortEscape), u"x\\u12");
}

TEST_F(EngineTest, ParserNumbers) {
  struct NumCase {
    std::u16string token;
    int32_t kind;
    double value;
  } cases[] = {
      {u"1.50", kJsonDouble, 1.5},
      {u"1e3", kJsonDouble, 1000},
      {u"+5", kJsonInt64, 5},
      {u".5", kJsonDouble, 0.5},
      {u"007", kJsonInt64, 7},
      {u"-12", kJsonInt64, -12},
      {u"-1.5e-3", kJsonDouble, -0.0015},
      {u"1E+2", kJsonDouble, 100},
      {u"5.", kJsonDouble, 5},
      {u"9007199254740993", kJsonInt64, 9007199254740993.0},
      {u"-9223372036854775808", kJsonInt64, -9223372036854775808.0},
      {u"1e400", kJsonDouble, HUGE_VAL},
      {u"0.1", kJsonDouble, 0.1},
  };
  for (const NumCase& c : cases) {
    Tree t;
    ASSERT_EQ(parse(t.get(), u"[" + c.token + u"]"), kParseOk) << ascii(c.token);
    JsonNode* n = childAt(t.get(), 0);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->kind, c.kind) << ascii(c.token);
    if (c.kind == kJsonDouble) {
      EXPECT_EQ(n->asDouble(), c.value) << ascii(c.token);
    } else {
      EXPECT_EQ(static_cast<double>(n->asInt64()), c.value) << ascii(c.token);
    }
    EXPECT_EQ(textOf(n->numText), c.token);
  }
  Tree big;
  ASSERT_EQ(parse(big.get(), u"[9223372036854775807]"), kParseOk);
  EXPECT_EQ(childAt(big.get(), 0)->asInt64(), INT64_MAX);

  struct Kind {
    const char16_t* token;
    int32_t cls;
  } kinds[] = {{u"null", 0},  {u"true", 3}, {u"false", 3}, {u"1", 2},      {u"-1", 2},
               {u"1.0", 1},   {u"1e5", 1},  {u"1+2", 1},   {u"1.2.3", -1}, {u"1e5e5", -1},
               {u"0x10", -1}, {u"", -1},    {u"nul", -1},  {u"NULL", -1},  {u"--1", 1},
               {u" 1", 2},    {u"e5", -1}};
  for (const Kind& k : kinds) EXPECT_EQ(classifyToken(k.token), k.cls) << ascii(k.token);
  bool floating = true;
  EXPECT_TRUE(looksNumeric(u"12", &floating));
  EXPECT_FALSE(floating);
  EXPECT_FALSE(looksNumeric(u"", &floating));
}

// A token is classified while it is scanned; the kind it gets, in an array and as a member's
// value, is the one classifyToken gives the units stored for it (its written text).
TEST_F(EngineTest, ScannedTokensGetTheKindOfTheirText) {
  struct Row {
    std::u16string item;   // as written between the brackets or after the colon
    std::u16string token;  // the units stored for it
  } rows[] = {
      {u"1", u"1"},
      {u"-1", u"-1"},
      {u"+5", u"+5"},
      {u".5", u".5"},
      {u"5.", u"5."},
      {u"-1e-5", u"-1e-5"},
      {u"1E+2", u"1E+2"},
      {u"1+2", u"1+2"},
      {u"--1", u"--1"},
      {u"1.2.3", u"1.2.3"},
      {u"1e5e5", u"1e5e5"},
      {u"1++2", u"1++2"},
      {u"e5", u"e5"},
      {u"0x10", u"0x10"},
      {u"\x01-5", u"\x01-5"},
      {u"-\x01"
       u"5",
       u"-\x01"
       u"5"},
      {u"1\x7f", u"1\x7f"},
      {u"\xFF11", u"\xFF11"},
      {u"1:2", u"1:2"},
      {u"null", u"null"},
      {u"true", u"true"},
      {u"false", u"false"},
      {u"nul", u"nul"},
      {u"NULL", u"NULL"},
      {u"nu\x00ADll", u"nu\x00ADll"},
      {u"1'2'", u"1'2'"},
      {u"n'ul'l", u"n'ul'l"},
      {u"1\\n", u"1\\n"},
      // Layout after the start is not counted, so the stored units end early.
      {u"1 2", u"1 "},
      {u" 7 ", u"7"},
      {u"1 e5", u"1 e"},
      {u"tr ue", u"tr u"},
  };
  for (const Row& r : rows) {
    const int32_t cls = classifyToken(r.token.c_str());
    static const int32_t kKinds[] = {kJsonNull, kJsonDouble, kJsonInt64, kJsonBool};
    for (const std::u16string& text : {u"[" + r.item + u"]", u"{\"k\":" + r.item + u"}"}) {
      Tree t;
      const int32_t status = parse(t.get(), text);
      if (cls < 0) {
        EXPECT_EQ(status, kParseBadValue) << ascii(text);
        continue;
      }
      ASSERT_EQ(status, kParseOk) << ascii(text);
      const JsonNode* n = childAt(t.get(), 0);
      ASSERT_NE(n, nullptr) << ascii(text);
      EXPECT_EQ(n->kind, kKinds[cls]) << ascii(text);
      if (cls == 1 || cls == 2) {
        EXPECT_EQ(textOf(n->numText), r.token) << ascii(text);
      }
    }
  }
  // An escape at the very end reaches past the text; the token ends with the text.
  for (const std::u16string& text : {std::u16string(u"[1\\"), std::u16string(u"{\"k\":1\\u")}) {
    Tree t;
    int32_t pos = -1;
    EXPECT_EQ(parse(t.get(), text, 1, &pos), kParseBadValue) << ascii(text);
    EXPECT_EQ(pos, text[0] == u'[' ? 1 : 5) << ascii(text);
  }
}

TEST_F(EngineTest, ParsedDoublesAreCorrectlyRounded) {
  // Random decimal texts of up to 20 digits with points and exponents; the value must be the
  // correctly rounded double that std::from_chars reads.
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; i++) {
    std::string t;
    const int digits = 1 + static_cast<int>(rng() % 20);
    const int point = static_cast<int>(rng() % (digits + 1));
    for (int d = 0; d < digits; d++) {
      if (d == point && d > 0) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 3 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 60) - 30);
    if (i < 8) {  // halfway and near-halfway cases
      const char* hard[] = {"9007199254740993.0",
                            "9007199254740995.0",
                            "0.1",
                            "0.3",
                            "1.7976931348623157e308",
                            "2.2250738585072011e-308",
                            "4.9406564584124654e-324",
                            "123456789012345678.5"};
      t = hard[i];
    }
    double expect = 0;
    std::from_chars(t.data(), t.data() + t.size(), expect);
    if (rng() % 2) {
      t = "-" + t;
      expect = -expect;
    }
    std::u16string u = u"[" + std::u16string(t.begin(), t.end()) + u"]";
    Tree tree;
    ASSERT_EQ(parse(tree.get(), u), kParseOk) << t;
    const JsonNode* n = childAt(tree.get(), 0);
    if (n->kind == kJsonInt64) {
      // Only a text of digits alone reads as an integer: its value modulo 2^64, as the
      // system runtime's _wtoi64 gives it.
      EXPECT_EQ(t.find_first_not_of("-0123456789"), std::string::npos) << t;
      uint64_t whole = 0;
      for (char c : t)
        if (c != '-') whole = whole * 10 + static_cast<uint64_t>(c - '0');
      if (t[0] == '-') whole = 0 - whole;
      EXPECT_EQ(n->asInt64(), static_cast<int64_t>(whole)) << t;
    } else {
      ASSERT_EQ(n->kind, kJsonDouble) << t;
      EXPECT_EQ(n->asDouble(), expect) << t;
    }
  }
}

TEST_F(EngineTest, ParseTargetKeepsItsPlaceAndFailureClearsIt) {
  Tree t;
  ASSERT_EQ(parse(t.get(), uR"({"a":"old","b":2})"), kParseOk);
  JsonNode* a = memberNamed(t.get(), u"a");
  ASSERT_EQ(parse(a, uR"({"x":[1]})"), kParseOk);
  EXPECT_EQ(memberNamed(t.get(), u"a"), a);
  EXPECT_EQ(a->parent, t.get());
  EXPECT_EQ(ascii(write(t.get())), ascii(uR"({"a":{"x":[1]},"b":2})"));
  EXPECT_EQ(childAt(memberNamed(a, u"x"), 0)->parent, memberNamed(a, u"x"));

  int32_t pos = 7;
  EXPECT_EQ(parseInto(a, Utf16ByteView(), 1, &pos), kParseNoText);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(parseInto(nullptr, view(u"{}"), 1, &pos), kParseNoText);
  EXPECT_EQ(parseInto(a, Utf16ByteView(u"{}", 0), 1, nullptr), kParseNoText);
  EXPECT_EQ(childCount(a), 1) << "no text: the target is untouched";

  EXPECT_EQ(parse(a, u"[1,{\"k\":2}", 1, &pos), kParseUnclosed);
  EXPECT_EQ(kindOf(a), kJsonArray) << "the kind the parse gave it";
  EXPECT_EQ(childCount(a), 0);
  EXPECT_EQ(a->list(), nullptr);
  EXPECT_EQ(textOf(a->key), u"a");
  EXPECT_EQ(ascii(write(t.get())), ascii(uR"({"a":[],"b":2})"));

  // A text that stops at its byte count although it has no NUL unit.
  const char16_t raw[] = {u'[', u'7', u']', u'x'};
  EXPECT_EQ(parseInto(a, Utf16ByteView(raw, 6), 1, &pos), kParseOk);
  EXPECT_EQ(ascii(write(a)), "[7]");
}

TEST_F(EngineTest, ParserLongTexts) {
  // Members past the first rehashes, long strings and a bare string of 1 MiB units.
  std::u16string text = u"{";
  for (int i = 0; i < 2000; i++) {
    if (i) text += u",";
    text += u"\"k" + std::u16string(1, static_cast<char16_t>(0x4E00 + i)) + u"\":\"" +
            std::u16string(i % 50, u'x') + u"\"";
  }
  text += u"}";
  Tree t;
  ASSERT_EQ(parse(t.get(), text), kParseOk);
  EXPECT_EQ(childCount(t.get()), 2000);
  EXPECT_EQ(write(t.get()), text);

  std::u16string bare = u"\"" + std::u16string(1 << 20, u'y') + u"\"";
  ASSERT_EQ(parse(t.get(), bare), kParseOk);
  EXPECT_EQ(plat::lstrlenW(t->text()), 1 << 20);
}

}  // namespace

}  // namespace ks

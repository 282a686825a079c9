// Typed reading and writing of values: GetText ... GetInt, the setters, SetJson, GetJson.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/gbk_literal.h"
#include "tests/json/document_test_util.h"

namespace ks {

namespace {

using JsonValues = DocumentTest;

// One path into the loaded document and what the typed readers must give for it. A path that leads
// nowhere has a row like any other: it reads as an empty text, false and zero.
struct ReadRow {
  const char* path;
  const char* text;
  // Filled for numbers and booleans, with the number's own spelling. A String gives an empty text
  // here even when it holds digits, as "-7.25" does.
  const char* numberText;
  // For numbers this agrees with the 64-bit value, not the 32-bit one: 4294967296 is true although
  // its i32 is 0, and 0.00000001 is false. Strings read as false.
  bool b;
  double d;
  int64_t i64;
  // The low 32 bits of i64, not a clamped value: 4294967297 is 2^32 + 1 and gives 1, 4294967296
  // gives 0.
  int32_t i32;
};

TEST_F(JsonValues, ReadersConvertByKind) {
  load(R"({"a":{"b":1.50},"s":"12abc","neg":"-7.25","t":true,"f":false,"big":4294967297,
           "hi":4294967296,"tiny":0.00000001,"z":null,"arr":[1],"e":"","n1e3":1e3,"plus":+5})");
  const ReadRow rows[] = {
      {"a.b", "1.50", "1.50", true, 1.5, 1, 1},
      {"a", "", "", false, 0, 0, 0},
      {"s", "12abc", "", false, 12, 12, 12},
      {"neg", "-7.25", "", false, -7.25, -7, -7},
      {"t", "true", "true", true, 1, 1, 1},
      {"f", "false", "false", false, 0, 0, 0},
      {"big", "4294967297", "4294967297", true, 4294967297.0, 4294967297LL, 1},
      {"hi", "4294967296", "4294967296", true, 4294967296.0, 4294967296LL, 0},
      {"tiny", "0.00000001", "0.00000001", false, 0.00000001, 0, 0},
      {"z", "", "", false, 0, 0, 0},
      {"arr", "", "", false, 0, 0, 0},
      {"e", "", "", false, 0, 0, 0},
      {"n1e3", "1e3", "1e3", true, 1000, 1000, 1000},
      {"plus", "+5", "+5", true, 5, 5, 5},
      {"missing", "", "", false, 0, 0, 0},
      {"arr[5]", "", "", false, 0, 0, 0},
  };
  for (const ReadRow& r : rows) {
    EXPECT_EQ(take(doc.GetText(r.path)), r.text) << r.path;
    EXPECT_EQ(take(doc.GetNumberText(r.path)), r.numberText) << r.path;
    EXPECT_EQ(doc.GetBool(r.path), r.b) << r.path;
    EXPECT_DOUBLE_EQ(doc.GetDouble(r.path), r.d) << r.path;
    EXPECT_EQ(doc.GetInt64(r.path), r.i64) << r.path;
    EXPECT_EQ(doc.GetInt(r.path), r.i32) << r.path;
  }
  // Reading a missing path must not create the member on the way.
  EXPECT_FALSE(doc.Exists("missing"));
  // Spellings such as 1.50, 1e3 and +5 come back as they were loaded, so reading a number must not
  // replace its text with a reformatted one.
  EXPECT_EQ(json(),
            R"({"a":{"b":1.50},"s":"12abc","neg":"-7.25","t":true,"f":false,"big":4294967297,)"
            R"("hi":4294967296,"tiny":0.00000001,"z":null,"arr":[1],"e":"","n1e3":1e3,"plus":+5})")
      << "readers change nothing";
}

struct TruncRow {
  double v;
  // The fraction is cut toward zero. NaN, the infinities and values outside the 64-bit range give
  // INT64_MIN, whatever their sign; 2^63 is the first positive double outside it.
  int64_t i64;
  // Cut from the 64-bit result: 3000000000 - 2^32 = -1294967296, and -2147483649 wraps round to
  // 2147483647. INT64_MIN has 32 zero low bits, hence the 0 in the out-of-range rows.
  int32_t i32;
};

TEST_F(JsonValues, DoubleTruncation) {
  load("{}");
  const TruncRow rows[] = {
      {3.9, 3, 3},
      {-3.9, -3, -3},
      {0.9999, 0, 0},
      {3000000000.0, 3000000000LL, -1294967296},
      {-2147483649.0, -2147483649LL, 2147483647},
      {1e20, INT64_MIN, 0},
      {-1e20, INT64_MIN, 0},
      {9223372036854775808.0, INT64_MIN, 0},
      {-9223372036854775808.0, INT64_MIN, 0},
      {std::numeric_limits<double>::quiet_NaN(), INT64_MIN, 0},
      {std::numeric_limits<double>::infinity(), INT64_MIN, 0},
  };
  for (const TruncRow& r : rows) {
    ASSERT_TRUE(doc.SetDouble("x", r.v));
    EXPECT_EQ(doc.GetInt64("x"), r.i64) << r.v;
    EXPECT_EQ(doc.GetInt("x"), r.i32) << r.v;
  }
}

TEST_F(JsonValues, FullWidthDigitsReadAsNumber) {
  load("{}");
  // Full-width digits, point, minus and leading space count like their ASCII forms. Reading ends
  // at the first character that is not part of the number, so a text that starts with another
  // character gives 0.
  const struct {
    const char* text;
    double d;
  } rows[] = {
      {KS_GBK("１２"), 12},   {KS_GBK("　３．５"), 3.5}, {KS_GBK("－４"), -4},
      {KS_GBK("１２元"), 12}, {KS_GBK("元１２"), 0},     {"abc", 0},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(doc.SetText("s", r.text));
    EXPECT_DOUBLE_EQ(doc.GetDouble("s"), r.d) << r.text;
  }
  EXPECT_TRUE(doc.SetTextUtf16(u16(u"u"), u16(u"\xFF11\xFF12")));  // the same digits in UTF-16
  EXPECT_DOUBLE_EQ(doc.GetDoubleUtf16(u16(u"u")), 12);
}

// A String is read up to the end of its leading decimal number, the same in both builds.
TEST_F(JsonValues, StringsReadAsLeadingDecimalNumber) {
  load("{}");
  // An exponent counts only with digits after it: "1e" gives 1 and "2e+" gives 2. "-.5e1x" is -0.5
  // * 10 = -5, ended by the x. Hex, inf and nan are not known forms, so "0x1A" stops after its 0.
  const struct {
    const char* text;
    double d;
  } rows[] = {
      {"0x1A", 0},      {"inf", 0},
      {"-infinity", 0}, {"nan", 0},
      {" \t7", 7},      {"+3", 3},
      {"-.5e1x", -5},   {"1e", 1},
      {"2e+", 2},       {"1,5", 1},
      {".", 0},         {"e5", 0},
      {"1.5E-1", 0.15}, {KS_GBK("１ｅ２"), 100},
      {"", 0},
  };
  for (const auto& r : rows) {
    ASSERT_TRUE(doc.SetText("s", r.text));
    EXPECT_DOUBLE_EQ(doc.GetDouble("s"), r.d) << r.text;
  }
}

struct WriteRow {
  const char* start;
  // Kind, path and argument, separated by blanks; the argument may be missing.
  const char* op;  // what is written, see below
  const char* json;
};

TEST_F(JsonValues, WritersReplaceInPlaceAndCreatePaths) {
  const WriteRow rows[] = {
      {"{}", "int x -1", R"({"x":-1})"},
      {R"({"x":-1})", "bool x 1", R"({"x":true})"},
      {R"({"a":5})", "text a.b hello", R"({"a":{"b":"hello"}})"},
      {R"({"a":[1,2],"b":1})", "null a", R"({"a":null,"b":1})"},
      {R"({"a":1})", "int64 a 9007199254740993", R"({"a":9007199254740993})"},
      {R"({"a":1})", "double a 0.5", R"({"a":0.5})"},
      {R"({"a":1})", "text a ", R"({"a":""})"},
      {"{}", "int q[2] 4", R"({"q":[null,null,4]})"},
      {R"({"a":{"b":{"c":1}}})", KS_GBK("text a 中"), KS_GBK(R"({"a":"中"})")},
  };
  for (const WriteRow& r : rows) {
    load(r.start);
    // arg starts empty because sscanf leaves it alone when a row has only two fields: "text a "
    // then writes an empty text.
    char kind[16], path[32], arg[64] = "";
    // Each width is one less than its array, leaving room for the terminator. %s stops at a blank,
    // so a row cannot write a text with blanks in it.
    ASSERT_GE(std::sscanf(r.op, "%15s %31s %63s", kind, path, arg), 2);
    const std::string k = kind;
    // Stays false for a kind that no branch below knows, so a mistyped row fails.
    bool ok = false;
    if (k == "int") ok = doc.SetInt(path, std::atoi(arg));
    // The row's 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double
    // would change its last digit.
    if (k == "int64") ok = doc.SetInt64(path, std::atoll(arg));
    if (k == "bool") ok = doc.SetBool(path, std::atoi(arg) != 0);
    if (k == "double") ok = doc.SetDouble(path, std::atof(arg));
    if (k == "text") ok = doc.SetText(path, arg);
    if (k == "null") ok = doc.SetNull(path);
    EXPECT_TRUE(ok) << r.op;
    EXPECT_EQ(json(), r.json) << r.start << " " << r.op;
  }
}

TEST_F(JsonValues, SetTextStoresEmptyTextAndUtf16) {
  load("{}");
  EXPECT_TRUE(doc.SetText("e", ""));
  // 4 is the kind of a String: an empty text is stored as a value, not as null.
  EXPECT_EQ(doc.GetKind("e"), 4);
  EXPECT_EQ(units(doc.GetTextUtf16(u16(u"e"))), u"");
  // size() counts bytes and includes the terminator, so an empty text has 2. A missing member
  // gives the same below.
  EXPECT_EQ(doc.GetTextUtf16(u16(u"e")).size(), 2);
  EXPECT_TRUE(doc.SetTextUtf16(u16(u"名"), u16(u"值")));
  EXPECT_EQ(units(doc.GetTextUtf16(u16(u"名"))), u"值");
  EXPECT_EQ(take(doc.GetText(KS_GBK("名"))), KS_GBK("值"));
  EXPECT_EQ(doc.GetTextUtf16(u16(u"nothing")).size(), 2);
}

TEST_F(JsonValues, NumberTextOfWrittenNumbers) {
  load(R"({"p":0.50})");
  EXPECT_TRUE(doc.SetDouble("x", 0.5));
  EXPECT_EQ(take(doc.GetNumberText("x")), "0.5");
  // A loaded number keeps its spelling 0.50, while the 0.5 written as a double is formatted anew.
  EXPECT_EQ(take(doc.GetNumberText("p")), "0.50");
  EXPECT_TRUE(doc.SetIntUtf16(u16(u"i"), INT32_MIN));
  EXPECT_EQ(units(doc.GetNumberTextUtf16(u16(u"i"))), u"-2147483648");
  EXPECT_TRUE(doc.SetInt64Utf16(u16(u"j"), INT64_MIN));
  EXPECT_EQ(take(doc.GetText("j")), "-9223372036854775808");
  EXPECT_TRUE(doc.SetBoolUtf16(u16(u"b"), false));
  EXPECT_TRUE(doc.SetDoubleUtf16(u16(u"d"), -2.25));
  EXPECT_TRUE(doc.SetNullUtf16(u16(u"p")));
  EXPECT_EQ(json(),
            R"({"p":null,"x":0.5,"i":-2147483648,"j":-9223372036854775808,"b":false,"d":-2.25})");
}

TEST_F(JsonValues, SetJson) {
  load(R"({"x":{"old":1}})");
  EXPECT_TRUE(doc.SetJson("x", "[1,2]"));
  EXPECT_EQ(json(), R"({"x":[1,2]})");
  // A failed parse does not bring the old value back: the [1,2] is gone and an empty array stays.
  EXPECT_FALSE(doc.SetJson("x", "[1,"));
  EXPECT_EQ(doc.GetKind("x"), 5) << "the kind the failed parse gave it";
  EXPECT_EQ(doc.GetCount("x"), 0);
  // The failure leaves the new member y behind, as an Object (kind 6).
  EXPECT_FALSE(doc.SetJson("y", R"({"a":tru})"));
  EXPECT_EQ(doc.GetKind("y"), 6);
  // With 0 as the last argument the escape stays as six characters; the default, used next,
  // decodes it to A.
  EXPECT_TRUE(doc.SetJson("s", "\"\\u0041\"", 0));
  EXPECT_EQ(take(doc.GetText("s")), "\\u0041");
  EXPECT_TRUE(doc.SetJson("s", "\"\\u0041\""));
  EXPECT_EQ(take(doc.GetText("s")), "A");

  load(R"({"a":[1]})");
  EXPECT_TRUE(doc.SetJson("a", "")) << "the empty text parses to nothing";
  EXPECT_EQ(json(), R"({"a":[]})");
  load(R"({"a":[1]})");
  // A view without bytes is refused before the member is touched, unlike the empty text above,
  // which empties the array.
  EXPECT_FALSE(doc.SetJsonUtf16(u16(u"a"), Utf16ByteView())) << "a text of no bytes";
  EXPECT_EQ(json(), R"({"a":[1]})");
  EXPECT_TRUE(doc.SetJsonUtf16(u16(u"a.b"), u16(u"{'名':1}")));
  EXPECT_EQ(json(), KS_GBK(R"({"a":{"b":{"名":1}}})"));
}

TEST_F(JsonValues, GetJsonOptions) {
  load(R"({"a":[1,2],"c":{"d":"x/y"},"p/q":1})");
  // By default a slash is escaped in a member name but not in a string value; the third argument,
  // false below, turns that off.
  EXPECT_EQ(json(), R"({"a":[1,2],"c":{"d":"x/y"},"p\/q":1})");
  EXPECT_EQ(take(doc.GetJson(nullptr, false, false)), R"({"a":[1,2],"c":{"d":"x/y"},"p/q":1})");
  EXPECT_EQ(take(doc.GetJson("c", true)), "{\r\n\t\"d\":\"x/y\"\r\n}");
  EXPECT_EQ(take(doc.GetJson(nullptr, {}, {}, 1)), json()) << "a small buffer grows";
  EXPECT_EQ(take(doc.GetJson(nullptr, {}, {}, -5)), json());
  EXPECT_EQ(units(doc.GetJsonUtf16(u16(u"a"))), u"[1,2]");
  // A missing path gives an empty text that still has its 2-byte terminator, so units() can be
  // read.
  Utf16ByteString none = doc.GetJsonUtf16(u16(u"missing"));
  ASSERT_EQ(none.size(), 2);
  EXPECT_EQ(none.units()[0], 0);
  EXPECT_EQ(take(doc.GetJson("missing")), "");
}

}  // namespace

}  // namespace ks

// JsonNodeRef, typed values: reading a value as text, number, integer or boolean, writing
// scalars, and JSON text in both directions.
#include <cmath>
#include <cstdlib>

#include "base/text.h"
#include "json/document_lock.h"
#include "json/engine/node.h"
#include "json/engine/number.h"
#include "json/engine/parser.h"
#include "json/engine/path.h"
#include "json/engine/text.h"
#include "json/node_ref.h"
#include "json/node_ref_internal.h"
#include "platform/gbk.h"

namespace ks {

namespace {

// Double → signed 64-bit, truncated toward zero; outside the range or NaN: INT64_MIN.
int64_t truncateToInt64(double d) {
  // Written as a negated range test because every comparison with NaN is false, which sends NaN to
  // INT64_MIN as well. The upper bound is 2^63 and excluded, since INT64_MAX has no exact double.
  // Casting a value outside the range would be undefined. So -3.9 gives -3 and 1e19 gives
  // INT64_MIN.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Whether b starts a two-byte code page 936 character (its second byte is not the end).
bool gbkLead(const unsigned char* b) {
  // Reading b[1] stays inside the text: the loop in foldFullWidth calls this only while b[0] is
  // not zero, so b[1] is at worst the final NUL.
  return gbk::isPair(b[0], b[1]);
}

// Rewrites a code page 936 text in place: the full-width forms A3 A1 ... A3 FE become the
// ASCII characters 21 ... 7E and the full-width space A1 A1 a space. Returns the new length.
int32_t foldFullWidth(char* text) {
  // Unsigned bytes are needed for the comparisons with 0xA1 and 0xFE, as plain char may be
  // negative there. No step writes more bytes than it reads, so out never passes in and no unread
  // byte is overwritten.
  unsigned char* in = reinterpret_cast<unsigned char*>(text);
  unsigned char* out = in;
  while (*in != 0) {
    // Pairs are consumed whole. Otherwise the second byte of a character could be taken for an
    // ASCII character or for the start of another pair.
    if (gbkLead(in)) {
      // For example, the bytes A3 B1 A3 AE 35 become 31 2E 35, the text 1.5, and the returned
      // length is 3.
      if (in[0] == 0xA3 && in[1] >= 0xA1 && in[1] <= 0xFE) {
        *out++ = static_cast<unsigned char>(in[1] - 0x80);
      } else if (in[0] == 0xA1 && in[1] == 0xA1) {
        *out++ = ' ';
      } else {
        *out++ = in[0];
        *out++ = in[1];
      }
      in += 2;
    } else {
      *out++ = *in++;
    }
  }
  *out = 0;
  return static_cast<int32_t>(out - reinterpret_cast<unsigned char*>(text));
}

// A String's text read as a decimal number, full-width digits, point and space counting as
// ASCII.
double stringToDouble(const char16_t* text) {
  if (text == nullptr) return 0;
  // The text goes through code page 936 because the folding works on those byte pairs. The
  // rewriting happens in this temporary copy, so the node's own text stays as it was.
  char* gbk = utf16ToGbk(text);
  if (gbk == nullptr) return 0;
  // Both arguments are evaluated before readDecimal runs, so it sees the folded text whichever is
  // evaluated first: folding changes the bytes, not the pointer.
  const double v = readDecimal(gbk, foldFullWidth(gbk));
  textFree(gbk);
  return v;
}

// Texts a reader gives for a node: numText for numbers and booleans, the text of a String.
const char16_t* textOf(const JsonNode* n) {
  // The result points into the node and must be copied before the lock is released. Kinds without
  // a text of their own, such as arrays and objects, give null.
  switch (kindOf(n)) {
    case kJsonDouble:
    case kJsonInt64:
    case kJsonBool:
      return n->numText;
    case kJsonString:
      return n->text();
    default:
      return nullptr;
  }
}
// A String gives null here even when its text is all digits. That is the difference from textOf.
const char16_t* numberTextOf(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
    case kJsonInt64:
    case kJsonBool:
      return n->numText;
    default:
      return nullptr;
  }
}
double doubleOf(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
      return n->asDouble();
    case kJsonInt64:
      // Integers beyond 2^53 can lose their low digits here: 9007199254740993 becomes
      // 9007199254740992. int64Of returns them exactly.
      return static_cast<double>(n->asInt64());
    case kJsonBool:
      return n->value.halves[0] != 0 ? 1.0 : 0.0;
    case kJsonString:
      return stringToDouble(n->text());
    default:
      return 0;
  }
}
int64_t int64Of(const JsonNode* n) {
  switch (kindOf(n)) {
    case kJsonDouble:
      return truncateToInt64(n->asDouble());
    case kJsonInt64:
      return n->asInt64();
    case kJsonBool:
      return n->value.halves[0] != 0 ? 1 : 0;
    case kJsonString:
      // The text goes to wtoi64 as it stands, without the full-width folding that doubleOf
      // applies, so the two readers can differ on the same String.
      return n->text() ? plat::wtoi64(n->text()) : 0;
    default:
      return 0;
  }
}
int32_t intOf(const JsonNode* n) {
  // A String is read directly as a 32-bit number and does not take the 64-bit route with its
  // narrowing below.
  if (kindOf(n) == kJsonString) return n->text() ? plat::StrToIntW(n->text()) : 0;
  // Keeps the low 32 bits and does not clamp: 4294967297 gives 1 and 2147483648 gives -2147483648.
  // A double outside the 64-bit range arrives as INT64_MIN, whose low half is 0.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64Of(n))));
}
// An absent, zero or negative size becomes 1024. The value is only a starting size, since the text
// buffer grows as needed.
int32_t initialCharsOf(JsonOpt<int32_t> v) {
  return v.has_value() && *v > 0 ? *v : 1024;
}

// Follows path for writing and applies store to the node; false when there is no node or
// the store fails.
template <class F>
bool storeAt(JsonNode* start, const Text16& path, F store) {
  // The path is made before the store runs, so a false result does not mean the tree is unchanged:
  // steps made or retyped on the way stay.
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  return store(n);
}

// ---- the helpers of the methods, one for both text forms ----------------------------------

template <class Form>
auto textAt(JsonNode* start, const Text16& path) {
  return Form::text(textOf(readAt(start, path)));
}
template <class Form>
auto numberTextAt(JsonNode* start, const Text16& path) {
  return Form::text(numberTextOf(readAt(start, path)));
}
bool boolAt(JsonNode* start, const Text16& path) {
  return truthOf(readAt(start, path));
}
double doubleAt(JsonNode* start, const Text16& path) {
  return doubleOf(readAt(start, path));
}
int64_t int64At(JsonNode* start, const Text16& path) {
  return int64Of(readAt(start, path));
}
int32_t intAt(JsonNode* start, const Text16& path) {
  return intOf(readAt(start, path));
}
template <class Form>
auto jsonAt(JsonNode* start, const Text16& path, JsonOpt<bool> pretty, JsonOpt<bool> escape,
            JsonOpt<int32_t> initialChars) {
  // The defaults are settled here once for both text forms: compact output with escaping on.
  return Form::json(readAt(start, path), pretty.value_or(false), escape.value_or(true),
                    initialCharsOf(initialChars));
}

bool setNullAt(JsonNode* start, const Text16& path) {
  return storeAt(start, path, storeNull);
}
bool setBoolAt(JsonNode* start, const Text16& path, bool b) {
  return storeAt(start, path, [b](JsonNode* n) { return storeBool(n, b); });
}
bool setInt64At(JsonNode* start, const Text16& path, int64_t v) {
  return storeAt(start, path, [v](JsonNode* n) { return storeInt64(n, v); });
}
bool setDoubleAt(JsonNode* start, const Text16& path, double v) {
  return storeAt(start, path, [v](JsonNode* n) { return storeDouble(n, v); });
}
bool setTextAt(JsonNode* start, const Text16& path, const Text16& text) {
  return storeAt(start, path,
                 [&text](JsonNode* n) { return storeText(n, text.units(), text.length()); });
}
bool setJsonAt(JsonNode* start, const Text16& path, const Text16& json, JsonOpt<int32_t> options) {
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  int32_t pos = 0;
  return parseInto(n, json.view(), static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)),
                   &pos) == kParseOk;
}

}  // namespace

char* JsonNodeRef::GetText(const char* path) {
  return locked<textAt<PlainForm>>(path);
}
Utf16ByteString JsonNodeRef::GetTextUtf16(Utf16ByteView path) {
  return locked<textAt<Utf16Form>>(path);
}
char* JsonNodeRef::GetNumberText(const char* path) {
  return locked<numberTextAt<PlainForm>>(path);
}
Utf16ByteString JsonNodeRef::GetNumberTextUtf16(Utf16ByteView path) {
  return locked<numberTextAt<Utf16Form>>(path);
}
bool JsonNodeRef::GetBool(const char* path) {
  return locked<boolAt>(path);
}
bool JsonNodeRef::GetBoolUtf16(Utf16ByteView path) {
  return locked<boolAt>(path);
}
double JsonNodeRef::GetDouble(const char* path) {
  return locked<doubleAt>(path);
}
double JsonNodeRef::GetDoubleUtf16(Utf16ByteView path) {
  return locked<doubleAt>(path);
}
int64_t JsonNodeRef::GetInt64(const char* path) {
  return locked<int64At>(path);
}
int64_t JsonNodeRef::GetInt64Utf16(Utf16ByteView path) {
  return locked<int64At>(path);
}
int32_t JsonNodeRef::GetInt(const char* path) {
  // The result is 0 for arrays and objects as well as for a stored 0. GetKind tells these cases
  // apart.
  return locked<intAt>(path);
}
int32_t JsonNodeRef::GetIntUtf16(Utf16ByteView path) {
  return locked<intAt>(path);
}
char* JsonNodeRef::GetJson(const char* path, JsonOpt<bool> pretty, JsonOpt<bool> escape,
                           JsonOpt<int32_t> initialChars) {
  return locked<jsonAt<PlainForm>>(path, pretty, escape, initialChars);
}
Utf16ByteString JsonNodeRef::GetJsonUtf16(Utf16ByteView path, JsonOpt<bool> pretty,
                                          JsonOpt<bool> escape, JsonOpt<int32_t> initialChars) {
  return locked<jsonAt<Utf16Form>>(path, pretty, escape, initialChars);
}

bool JsonNodeRef::SetNull(const char* path) {
  return locked<setNullAt>(path);
}
bool JsonNodeRef::SetNullUtf16(Utf16ByteView path) {
  return locked<setNullAt>(path);
}
bool JsonNodeRef::SetBool(const char* path, bool b) {
  return locked<setBoolAt>(path, b);
}
bool JsonNodeRef::SetBoolUtf16(Utf16ByteView path, bool b) {
  return locked<setBoolAt>(path, b);
}
bool JsonNodeRef::SetInt(const char* path, int32_t v) {
  // The value widens to 64 bits with its sign kept, so an integer set here is stored just as one
  // set by SetInt64.
  return locked<setInt64At>(path, v);
}
bool JsonNodeRef::SetIntUtf16(Utf16ByteView path, int32_t v) {
  return locked<setInt64At>(path, v);
}
bool JsonNodeRef::SetInt64(const char* path, int64_t v) {
  return locked<setInt64At>(path, v);
}
bool JsonNodeRef::SetInt64Utf16(Utf16ByteView path, int64_t v) {
  return locked<setInt64At>(path, v);
}
bool JsonNodeRef::SetDouble(const char* path, double v) {
  return locked<setDoubleAt>(path, v);
}
bool JsonNodeRef::SetDoubleUtf16(Utf16ByteView path, double v) {
  return locked<setDoubleAt>(path, v);
}
bool JsonNodeRef::SetText(const char* path, const char* text) {
  return locked<setTextAt>(path, text);
}
bool JsonNodeRef::SetTextUtf16(Utf16ByteView path, Utf16ByteView text) {
  return locked<setTextAt>(path, text);
}
bool JsonNodeRef::SetJson(const char* path, const char* json, JsonOpt<int32_t> options) {
  return locked<setJsonAt>(path, json, options);
}
bool JsonNodeRef::SetJsonUtf16(Utf16ByteView path, Utf16ByteView json, JsonOpt<int32_t> options) {
  return locked<setJsonAt>(path, json, options);
}

}  // namespace ks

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

namespace ks {

// ---- scalar stores ------------------------------------------------------------------------

// The text of the new value is made before the old content goes: a value without its text
// would read as empty and write as nothing.
bool storeNull(JsonNode* n) {
  clearContent(n);
  n->kind = kJsonNull;
  return true;
}
bool storeBool(JsonNode* n, bool b) {
  char16_t* text = b ? heapCopyUnits(u"true", 4, n->heap) : heapCopyUnits(u"false", 5, n->heap);
  if (text == nullptr) return false;
  clearContent(n);
  n->kind = kJsonBool;
  n->setInt64(0);
  n->value.halves[0] = b ? 1 : 0;
  n->numText = text;
  return true;
}
bool storeInt64(JsonNode* n, int64_t v) {
  char16_t t[kNumberTextMax];
  char16_t* text = heapCopyUnits(t, formatInt64Utf16(v, t), n->heap);
  if (text == nullptr) return false;
  clearContent(n);
  n->kind = kJsonInt64;
  n->setInt64(v);
  n->numText = text;
  return true;
}
bool storeDouble(JsonNode* n, double v) {
  char16_t t[kNumberTextMax];
  char16_t* text = heapCopyUnits(t, formatDoubleUtf16(v, t), n->heap);
  if (text == nullptr) return false;
  clearContent(n);
  n->kind = kJsonDouble;
  n->setDouble(v);
  n->numText = text;
  return true;
}
bool storeText(JsonNode* n, const char16_t* units, int32_t len) {
  char16_t* t = len > 0
                    ? heapCopyUnits(units, len, n->heap)
                    : static_cast<char16_t*>(plat::HeapAlloc(n->heap, plat::kHeapZeroMemory, 2));
  if (t == nullptr) return false;
  clearContent(n);
  n->kind = kJsonString;
  n->value.ptr = t;
  return true;
}

namespace {

// Double → signed 64-bit, truncated toward zero; outside the range or NaN: INT64_MIN.
int64_t truncateToInt64(double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Whether b starts a two-byte code page 936 character (its second byte is not the end).
bool gbkLead(const unsigned char* b) {
  return gbk::isPair(b[0], b[1]);
}

// Rewrites a code page 936 text in place: the full-width forms A3 A1 ... A3 FE become the
// ASCII characters 21 ... 7E and the full-width space A1 A1 a space. Returns the new length.
int32_t foldFullWidth(char* text) {
  unsigned char* in = reinterpret_cast<unsigned char*>(text);
  unsigned char* out = in;
  while (*in != 0) {
    if (gbkLead(in)) {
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
  char* gbk = utf16ToGbk(text);
  if (gbk == nullptr) return 0;
  const double v = readDecimal(gbk, foldFullWidth(gbk));
  textFree(gbk);
  return v;
}

// Texts a reader gives for a node: numText for numbers and booleans, the text of a String.
const char16_t* textOf(const JsonNode* n) {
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
      return n->text() ? plat::wtoi64(n->text()) : 0;
    default:
      return 0;
  }
}
int32_t intOf(const JsonNode* n) {
  if (kindOf(n) == kJsonString) return n->text() ? plat::StrToIntW(n->text()) : 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(int64Of(n))));
}
int32_t initialCharsOf(JsonOpt<int32_t> v) {
  return v.has_value() && *v > 0 ? *v : 1024;
}

// Follows path for writing and applies store to the node; false when there is no node or
// the store fails.
template <class F>
bool storeAt(JsonNode* start, const Text16& path, F store) {
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  return store(n);
}

bool storeTextAt(JsonNode* start, const Text16& path, const Text16& text) {
  return storeAt(start, path,
                 [&text](JsonNode* n) { return storeText(n, text.units(), text.length()); });
}

bool setJsonAt(JsonNode* start, const Text16& path, const Text16& json, JsonOpt<int32_t> options) {
  JsonNode* n = writeAt(start, path);
  if (n == nullptr) return false;
  int32_t pos = 0;
  return parseInto(n, json.view(), static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)),
                   &pos) == ParseOk;
}

}  // namespace

// clang-format off
#define KS_PAIRS(X) \
  X(KS_TEXT_RESULT, GetText, (KS_TEXT path), Form::text(textOf(readAt(node_, path)))) \
  X(KS_TEXT_RESULT, GetNumberText, (KS_TEXT path), Form::text(numberTextOf(readAt(node_, path)))) \
  X(bool, GetBool, (KS_TEXT path), truthOf(readAt(node_, path))) \
  X(double, GetDouble, (KS_TEXT path), doubleOf(readAt(node_, path))) \
  X(int64_t, GetInt64, (KS_TEXT path), int64Of(readAt(node_, path))) \
  X(int32_t, GetInt, (KS_TEXT path), intOf(readAt(node_, path))) \
  X(KS_TEXT_RESULT, GetJson, (KS_TEXT path, JsonOpt<bool> pretty, JsonOpt<bool> escape, \
    JsonOpt<int32_t> initialChars), Form::json(readAt(node_, path), pretty.value_or(false), \
    escape.value_or(true), initialCharsOf(initialChars))) \
  X(bool, SetNull, (KS_TEXT path), storeAt(node_, path, storeNull)) \
  X(bool, SetBool, (KS_TEXT path, bool b), \
    storeAt(node_, path, [b](JsonNode* n) { return storeBool(n, b); })) \
  X(bool, SetInt, (KS_TEXT path, int32_t v), \
    storeAt(node_, path, [v](JsonNode* n) { return storeInt64(n, v); })) \
  X(bool, SetInt64, (KS_TEXT path, int64_t v), \
    storeAt(node_, path, [v](JsonNode* n) { return storeInt64(n, v); })) \
  X(bool, SetDouble, (KS_TEXT path, double v), \
    storeAt(node_, path, [v](JsonNode* n) { return storeDouble(n, v); })) \
  X(bool, SetText, (KS_TEXT path, KS_TEXT text), storeTextAt(node_, path, text)) \
  X(bool, SetJson, (KS_TEXT path, KS_TEXT json, JsonOpt<int32_t> options), \
    setJsonAt(node_, path, json, options))
// clang-format on
#include "json/node_ref_pairs.inc"
#include "platform/gbk.h"

}  // namespace ks

// The JSON text scanner: reads the units of a UTF-16 text (layout, quotes, escapes, the
// structural units) into value tokens and member names for the tree builder (parser.cpp), and
// holds the one number rule: which units make a number (the value a plain number reads as is
// number.h's readPlainNumber). Also the token rules on their own, for a token already cut out:
// its class, whether it is numeric, and the decoding of its escapes (scanner.cpp).
// A Scanner only reads the text it is given; it allocates nothing and takes no lock.
#pragma once

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/json_types.h"
#include "json/engine/number.h"

namespace ks {

// What a token reads as: the kind of node it makes (classifyToken answers these values).
enum class TokenClass : int32_t {
  kNone = kJsonNoKind,
  kNull = kJsonNull,
  kDouble = kJsonDouble,
  kInt64 = kJsonInt64,
  kBool = kJsonBool,
};

// The number rule, one unit at a time. A number is made of digits, one point, one exponent mark
// and one sign after the first unit (a sign as the first unit is not counted); units of code 32
// or less are passed over; any other unit makes the token not a number.
class NumberShape {
 public:
  // The marks and the digit are the plain number's parts (number.h), so a plain number read
  // ahead hands its parts over as they are (start).
  static constexpr uint8_t kPoint = kPartPoint, kExp = kPartExponent, kSign = kPartExponentSign,
                           kDigit = kPartDigit, kSkip = 16, kOther = 32;
  static constexpr uint8_t kMarks = kPoint | kExp | kSign;
  static uint8_t of(char16_t u);

  // The token's first unit.
  void first(char16_t u) {
    const uint8_t c = of(u);
    if (c == kDigit || c == kPoint) {
      seen_ = c;
    } else if (c != kSign && c != kSkip) {
      seen_ = kOther;
    }
  }
  // Each later unit.
  void next(char16_t u) { step(of(u)); }
  // The shapes of a plain number's units already read, each mark at most once.
  void start(uint8_t seen) { seen_ = seen; }
  // Takes the units from p while they are digits or marks; returns the first other position.
  int32_t run(const char16_t* s, int32_t p, int32_t len);
  bool hasDigit() const { return (seen_ & kDigit) != 0; }
  // Double or Int64 when the units seen make a number (with or without a digit), else None.
  TokenClass numberClass() const {
    if ((seen_ & kOther) != 0 || twice_ != 0) return TokenClass::kNone;
    return (seen_ & kMarks) != 0 ? TokenClass::kDouble : TokenClass::kInt64;
  }

 private:
  void step(uint8_t c) {
    twice_ |= seen_ & c & kMarks;
    seen_ |= c;
  }

  uint8_t seen_ = 0;
  uint8_t twice_ = 0;  // marks seen a second time
};

// The number rule's table: the shape of each ASCII unit.
struct NumberShapeTable {
  uint8_t c[128] = {};
  constexpr NumberShapeTable() {
    for (int i = 0; i < 128; i++) c[i] = i <= 32 ? NumberShape::kSkip : NumberShape::kOther;
    for (int i = '0'; i <= '9'; i++) c[i] = NumberShape::kDigit;
    c[u'.'] = NumberShape::kPoint;
    c[u'e'] = c[u'E'] = NumberShape::kExp;
    c[u'+'] = c[u'-'] = NumberShape::kSign;
  }
};
inline constexpr NumberShapeTable kNumberShapes{};

inline uint8_t NumberShape::of(char16_t u) {
  return u < 128 ? kNumberShapes.c[u] : kOther;
}

inline int32_t NumberShape::run(const char16_t* s, int32_t p, int32_t len) {
  for (; p < len && s[p] < 128; p++) {
    const uint8_t c = kNumberShapes.c[s[p]];
    if ((c & (kDigit | kMarks)) == 0) break;
    step(c);
  }
  return p;
}

// One value token (an array item or a member's value): the n units counted from g and what the
// scan saw of them. plain: the counted units are exactly the n units at g (no layout after the
// start, no escape, no quote after the first unit), so shape and number describe the token.
struct Token {
  int32_t g = 0;
  int32_t n = 0;
  char16_t q = 0;  // the quote still open at the end of the text
  bool escapes = false;
  bool plain = true;
  NumberShape shape;
  PlainNumber number;
};

// A member name up to what ends it: n units from start (inside its quotes when quoted).
struct Name {
  int32_t start = 0;
  int32_t n = 0;
  bool escapes = false;
  char16_t q = 0;  // the quote still open at the end of the text
};

// Where a scan stopped: the unit it is left on, or the end of the text. Bad: a unit no name
// may hold there.
enum class Stop { kComma, kClose, kOpen, kColon, kEnd, kBad };

inline bool sameUnits(const char16_t* t, int32_t n, const char16_t* word, int32_t wn) {
  return n == wn && std::memcmp(t, word, 2 * static_cast<size_t>(n)) == 0;
}

class Scanner {
 public:
  Scanner(const char16_t* s, int32_t len) : s_(s), len_(len) {}

  static bool isLayout(char16_t u) { return u == 9 || u == 10 || u == 13 || u == 32; }
  // The first position from pos that is not layout (tab, LF, CR, space), or len: the
  // indentation of a formatted text eight units at a time.
  int32_t skipLayout(int32_t pos) const {
    if (pos >= len_ || !isLayout(s_[pos])) return pos;
#ifdef __SSE2__
    const __m128i space = _mm_set1_epi16(32), lf = _mm_set1_epi16(10), cr = _mm_set1_epi16(13),
                  tab = _mm_set1_epi16(9);
    while (pos + 8 <= len_) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_ + pos));
      const __m128i ws =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, space), _mm_cmpeq_epi16(v, lf)),
                       _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, tab)));
      const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(ws));
      if (m != 0xFFFFu) return pos + __builtin_ctz(~m) / 2;
      pos += 8;
    }
#endif
    while (pos < len_ && isLayout(s_[pos])) pos++;
    return pos;
  }
  // A value token from pos (t.g set to pos): stops at a comma, at `closer`, at an
  // opening brace or bracket outside a quote (Open, Close, Comma), or at the end. Layout before the
  // token moves t.g; quotes, escapes and every other unit are counted into it.
  Stop value(int32_t& pos, char16_t closer, Token& t) const;
  // A member name from pos (nm.start set to pos): stops at its colon, at a comma, at
  // '}', at an opening brace or bracket, at the end, or at a unit the name may not hold (Bad).
  // The usual name, quoted without escapes and followed by its colon, is read here; any other
  // by the full scan.
  Stop name(int32_t& pos, Name& nm) const {
    const char16_t q = pos < len_ ? s_[pos] : 0;
    if (q == u'"' || q == u'\'') {
      const int32_t e = skipQuoted(pos + 1, q);
      if (e + 1 < len_ && s_[e] == q && s_[e + 1] == u':') {
        nm.start = pos + 1;
        nm.n = e - pos - 1;
        pos = e + 1;
        return Stop::kColon;
      }
    }
    return anyName(pos, nm);
  }
  // A plain token's class from what the scan saw; false when it must be classified as written
  // (classifyUnits on a copy): a token that is not plain, or one without digits that is not
  // spelled as a keyword (lstrcmpW may still find it equal to one).
  bool classifyPlain(const Token& t, TokenClass* cls) const {
    if (!t.plain) return false;
    if (t.shape.hasDigit()) {
      *cls = t.shape.numberClass();
      return true;
    }
    const char16_t* u = s_ + t.g;
    if (sameUnits(u, t.n, u"null", 4)) {
      *cls = TokenClass::kNull;
    } else if (sameUnits(u, t.n, u"true", 4) || sameUnits(u, t.n, u"false", 5)) {
      *cls = TokenClass::kBool;
    } else {
      return false;
    }
    return true;
  }

 private:
  // The first position from pos holding q or a backslash, or len: the ordinary units inside a
  // quote, eight at a time.
  int32_t skipQuoted(int32_t pos, char16_t q) const {
#ifdef __SSE2__
    // q in both halves of a 32-bit word, so it reaches the vector register straight from a
    // general one: a 16-bit broadcast goes through memory and stalls on the store.
    const __m128i vq = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(q * 0x10001u)), 0);
    const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(u'\\'));
    while (pos + 8 <= len_) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s_ + pos));
      const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, vq), _mm_cmpeq_epi16(v, vb)));
      if (m != 0) return pos + __builtin_ctz(static_cast<unsigned>(m)) / 2;
      pos += 8;
    }
#endif
    while (pos < len_ && s_[pos] != q && s_[pos] != u'\\') pos++;
    return pos;
  }
  // The full scan of a name, for every name the quick read in name() does not take.
  Stop anyName(int32_t& pos, Name& nm) const;
  int32_t escapeUnits(int32_t pos) const;
  void quoted(int32_t& pos, char16_t q, int32_t& n, bool& escapes) const;

  const char16_t* s_;
  int32_t len_;
};

// The class of a NUL-terminated token of n units as written (keywords compared linguistically).
TokenClass classifyUnits(const char16_t* t, int32_t n);
// Whether n units read as a number; *floating (may be null) tells a Double from an Int64.
bool numericUnits(const char16_t* t, int32_t n, bool* floating);
// The value of n units that are an optional minus and 1 to 18 digits only; false otherwise.
bool shortInteger(const char16_t* t, int32_t n, int64_t* v);

// Rewrites a NUL-terminated text in place: \\ \/ \" drop the backslash; \b \t \r \f become
// one unit; \n becomes LF after a CR or at the start, else CR LF; with decodeUnicode \uXXXX
// becomes one unit (\u0000 is removed); other escapes stay. Freed units at the end are zeroed.
// Returns the new length.
int32_t unescapeText(char16_t* text, bool decodeUnicode);

// The TokenClass of a NUL-terminated token as an integer: kJsonNull, kJsonDouble, kJsonInt64 or
// kJsonBool, kJsonNoKind for none of these.
int32_t classifyToken(const char16_t* token);
// Whether the token reads as a number; *floating (may be null) tells a Double from an Int64.
bool looksNumeric(const char16_t* token, bool* floating);

}  // namespace ks

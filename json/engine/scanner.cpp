#include "json/engine/scanner.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "json/engine/parser.h"
#include "platform/platform.h"

namespace ks {

namespace {

// Classes of the ASCII units a scan stops at: layout 9 10 13 32; the two quotes; the
// backslash; the structural units { } [ ] , :.
constexpr uint8_t kWs = 1, kQuote = 2, kSlash = 4, kStruct = 8;
struct ClassTable {
  uint8_t c[128] = {};
  constexpr ClassTable() {
    c[9] = c[10] = c[13] = c[32] = kWs;
    c[u'"'] = c[u'\''] = kQuote;
    c[u'\\'] = kSlash;
    c[u'{'] = c[u'}'] = c[u'['] = c[u']'] = c[u','] = c[u':'] = kStruct;
  }
};
constexpr ClassTable kClass;

inline uint8_t classOf(char16_t u) {
  return u < 128 ? kClass.c[u] : 0;
}
inline bool isDigit(char16_t u) {
  return u >= u'0' && u <= u'9';
}

constexpr uint32_t kPow10u[] = {1,      10,      100,      1000,      10000,
                                100000, 1000000, 10000000, 100000000, 1000000000};

#ifdef __SSE2__
// The inverse of 5^k modulo 2^32 (5^k is odd): dividing an exact multiple of 5^k by it is
// multiplying by this.
constexpr uint32_t inverseOf5Pow(int k) {
  uint32_t x = 1;
  for (int i = 0; i < k; i++) x *= 5;
  uint32_t inv = x;  // right in the lowest 3 bits; each step doubles the right bits
  for (int i = 0; i < 5; i++) inv *= 2 - x * inv;
  return inv;
}
constexpr uint32_t kInverse5Pow[] = {inverseOf5Pow(0), inverseOf5Pow(1), inverseOf5Pow(2),
                                     inverseOf5Pow(3), inverseOf5Pow(4), inverseOf5Pow(5),
                                     inverseOf5Pow(6), inverseOf5Pow(7), inverseOf5Pow(8)};
static_assert(kInverse5Pow[3] * 125u == 1u, "inverse of 125");

// How many of the eight units at s are digits before the first other one (*count), and the
// value of those digits.
inline uint32_t leadingDigits8(const char16_t* s, int32_t* count) {
  const __m128i v =
      _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), _mm_set1_epi16(u'0'));
  const __m128i digit = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(9)), _mm_setzero_si128());
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(digit));
  const int32_t n = __builtin_ctz(~mask) / 2;  // mask has 16 bits, so ~mask has a 1 by bit 16
  *count = n;
  // The digits from n on become zeros: the eight give the value × 10^(8 - n).
  const __m128i keep = _mm_cmplt_epi16(_mm_set_epi16(7, 6, 5, 4, 3, 2, 1, 0),
                                       _mm_set1_epi16(static_cast<int16_t>(n)));
  __m128i r = _mm_madd_epi16(_mm_and_si128(v, keep), _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10));
  r = _mm_packs_epi32(r, r);  // four values of two digits
  r = _mm_madd_epi16(r, _mm_set_epi16(1, 100, 1, 100, 1, 100, 1, 100));  // two of four digits
  const uint32_t all = static_cast<uint32_t>(_mm_cvtsi128_si32(r)) * 10000u +
                       static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(r, 4)));
  const int32_t zeros = 8 - n;
  return (all >> zeros) * kInverse5Pow[zeros];
}
#endif

// Moves p over a run of digits and appends them to w (as decimal digits; w is meaningless
// once it has more than 19); returns how many there were.
inline int32_t digitRun(const char16_t* s, int32_t& p, int32_t len, uint64_t& w) {
  const int32_t from = p;
#ifdef __SSE2__
  while (p + 8 <= len) {
    int32_t n;
    const uint32_t v = leadingDigits8(s + p, &n);
    w = w * kPow10u[n] + v;
    p += n;
    if (n < 8) return p - from;
  }
#endif
  for (; p < len && isDigit(s[p]); p++) w = w * 10 + static_cast<uint32_t>(s[p] - u'0');
  return p - from;
}

// Reads a plain number from its first unit at pos (a digit, sign or point) in the order
// sign, digits, point, digits, exponent mark, sign, digits into r, then takes any further
// number units into shape. Returns the position after the last number unit. Always inlined:
// it is the body of the value scan, and with a second caller the compiler would call it.
[[gnu::always_inline]] inline int32_t readNumber(const char16_t* s, int32_t pos, int32_t len,
                                                 PlainNumber& r, NumberShape& shape) {
  auto shapeAt = [&](int32_t p) { return p < len ? NumberShape::of(s[p]) : uint8_t{0}; };
  int32_t p = pos;
  const char16_t first = s[p];
  if (shapeAt(p) == NumberShape::kSign) p++;
  uint8_t seen = 0;
  uint64_t w = 0;
  int32_t count = digitRun(s, p, len, w);  // all digits before the exponent
  int32_t frac = 0;                        // those after the point
  if (shapeAt(p) == NumberShape::kPoint) {
    seen = NumberShape::kPoint;
    p++;
    frac = digitRun(s, p, len, w);
    count += frac;
  }
  if (count > 0) seen |= NumberShape::kDigit;
  int32_t e = 0;
  bool expOk = true;
  if (shapeAt(p) == NumberShape::kExp) {
    seen |= NumberShape::kExp;
    p++;
    bool down = false;
    if (shapeAt(p) == NumberShape::kSign) {
      seen |= NumberShape::kSign;
      down = s[p] == u'-';
      p++;
    }
    const int32_t from = p;
    for (; p < len && isDigit(s[p]); p++) {
      if (p - from < 4) e = e * 10 + (s[p] - u'0');
    }
    if (p > from) seen |= NumberShape::kDigit;
    expOk = p > from && p - from <= 4;
    if (down) e = -e;
  }
  r.end = p;
  r.digits = w;
  r.exp10 = e - frac;
  // Leading zeros count here: a longer text is left to the number reader.
  r.readable = count > 0 && count <= 19 && expOk;
  r.negative = first == u'-';
  r.shortInt = (seen & (NumberShape::kPoint | NumberShape::kExp)) == 0 && first != u'+' &&
               count >= 1 && count <= 18;
  shape.start(seen);
  return shape.run(s, p, len);
}

}  // namespace

// The units a backslash at pos starts: \uXXXX is six, any other escape two (either may run
// past the end of the text).
inline int32_t Scanner::escapeUnits(int32_t pos) const {
  return pos + 1 < len_ && s_[pos + 1] == u'u' ? 6 : 2;
}

// Moves pos over the units inside the quote q, escapes included, to its closing quote or to
// the end (an escape may leave pos past it); n counts the units passed.
inline void Scanner::quoted(int32_t& pos, char16_t q, int32_t& n, bool& escapes) const {
  for (;;) {
    const int32_t e = skipQuoted(pos, q);
    n += e - pos;
    pos = e;
    if (pos >= len_ || s_[pos] == q) return;
    const int32_t k = escapeUnits(pos);
    pos += k;
    n += k;
    escapes = true;
  }
}

Stop Scanner::value(int32_t& pos, char16_t closer, Token& t) const {
  const char16_t* s = s_;
  const int32_t len = len_;
  t.g = pos;
  while (pos < len) {
    if (t.q != 0) {
      quoted(pos, t.q, t.n, t.escapes);
      if (t.escapes) t.plain = false;
      if (pos >= len) break;
      t.q = 0;  // the closing quote
      pos++;
      t.n++;
      continue;
    }
    const char16_t u = s[pos];
    const uint8_t cls = classOf(u);
    if (cls == 0) {
      if (t.n == 0) {
        int32_t e;
        if ((NumberShape::of(u) &
             (NumberShape::kDigit | NumberShape::kSign | NumberShape::kPoint)) != 0) {
          e = readNumber(s, pos, len, t.number, t.shape);
        } else {
          t.shape.first(u);
          e = t.shape.run(s, pos + 1, len);
        }
        t.n = e - pos;
        pos = e;
        continue;
      }
      t.shape.next(u);
      pos++;
      t.n++;
      continue;
    }
    if (cls == kSlash) {
      const int32_t k = escapeUnits(pos);
      pos += k;
      t.n += k;
      t.escapes = true;
      t.plain = false;
      continue;
    }
    if (cls == kWs) {
      // Layout is never counted: before the token it moves the start; after it the token
      // stays plain when the scan stops right after the layout.
      pos = skipLayout(pos + 1);
      if (t.n == 0) {
        t.g = pos;
      } else if (pos < len) {
        const char16_t v = s[pos];
        if (v != u',' && v != closer && v != u'{' && v != u'[') t.plain = false;
      }
      continue;
    }
    if (cls == kQuote) {
      if (t.n > 0) t.plain = false;
      t.q = u;
      pos++;
      t.n++;
      continue;
    }
    if (u == u'{' || u == u'[') return Stop::Open;
    if (u == closer) return Stop::Close;
    if (u == u',') return Stop::Comma;
    // ':' and the other container's closer are ordinary units in a value.
    if (t.n == 0) {
      t.shape.first(u);
    } else {
      t.shape.next(u);
    }
    pos++;
    t.n++;
  }
  return Stop::End;
}

Stop Scanner::anyName(int32_t& pos, Name& nm) const {
  const char16_t* s = s_;
  const int32_t len = len_;
  nm.start = pos;
  bool closed = false;  // a quoted name was closed
  while (pos < len) {
    if (nm.q != 0 && !closed) {
      quoted(pos, nm.q, nm.n, nm.escapes);
      if (pos >= len) break;
      nm.q = 0;
      closed = true;
      pos++;
      continue;
    }
    const char16_t u = s[pos];
    const uint8_t cls = classOf(u);
    if (cls == kSlash) {
      const int32_t k = escapeUnits(pos);
      pos += k;
      nm.n += k;
      nm.escapes = true;
      continue;
    }
    if (nm.q != 0) {
      // A quote opened after an empty quoted name (""): it may hold only the other quote.
      if (u == nm.q) {
        nm.q = 0;
      } else {
        if (cls != kQuote) return Stop::Bad;
        nm.n++;
      }
      pos++;
      continue;
    }
    if (cls == 0) {
      if (closed) return Stop::Bad;
      nm.n++;
      pos++;
      continue;
    }
    if (cls == kWs) {
      pos++;
      if (nm.n == 0) nm.start = pos;
      continue;
    }
    if (cls == kQuote) {
      // A quote after unquoted name units is reported at the quote itself.
      if (nm.n > 0) return Stop::Bad;
      pos++;
      nm.q = u;
      nm.start = pos;
      continue;
    }
    if (u == u':') return Stop::Colon;
    if (u == u'{' || u == u'[') return Stop::Open;
    if (u == u'}') return Stop::Close;
    if (u == u',') return Stop::Comma;
    // ']' is an ordinary unit in a name.
    if (closed) return Stop::Bad;
    nm.n++;
    pos++;
  }
  return Stop::End;
}

namespace {

int hexDigit(char16_t u) {
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// One byte of a \u escape: the platform's hexadecimal reading of "0x" and two units.
uint32_t escapeByte(char16_t a, char16_t b) {
  const int ha = hexDigit(a), hb = hexDigit(b);
  if (ha >= 0 && hb >= 0) return static_cast<uint32_t>(ha * 16 + hb);
  const char16_t text[5] = {u'0', u'x', a, b, 0};
  int v = 0;
  plat::StrToIntExW(text, plat::kStifSupportHex, &v);
  return static_cast<uint32_t>(v) & 0xFFu;
}

// The escapes that become one unit: \\ \/ \" drop the backslash, \b \t \r \f are control units.
struct OneUnitEscapes {
  char16_t unit[128] = {};
  constexpr OneUnitEscapes() {
    constexpr char16_t kPairs[][2] = {{u'\\', u'\\'}, {u'/', u'/'}, {u'"', u'"'}, {u'b', 8},
                                      {u't', 9},      {u'r', 13},   {u'f', 12}};
    for (const auto& p : kPairs) unit[p[0]] = p[1];
  }
};
constexpr OneUnitEscapes kOneUnitEscapes;

}  // namespace

// A token holding a digit can never equal a keyword, which spares numbers the linguistic
// comparison.
TokenClass classifyUnits(const char16_t* t, int32_t n) {
  bool hasDigit = false;
  for (int32_t i = 0; i < n && !hasDigit; i++) hasDigit = isDigit(t[i]);
  if (!hasDigit) {
    if (sameUnits(t, n, u"null", 4)) return TokenClass::Null;
    if (sameUnits(t, n, u"true", 4) || sameUnits(t, n, u"false", 5)) return TokenClass::Bool;
    if (plat::lstrcmpW(t, u"null") == 0) return TokenClass::Null;
    if (plat::lstrcmpW(t, u"true") == 0 || plat::lstrcmpW(t, u"false") == 0) {
      return TokenClass::Bool;
    }
  }
  bool floating = false;
  if (!numericUnits(t, n, &floating)) return TokenClass::None;
  return floating ? TokenClass::Double : TokenClass::Int64;
}

bool numericUnits(const char16_t* t, int32_t n, bool* floating) {
  if (n <= 0) return false;
  NumberShape shape;
  shape.first(t[0]);
  for (int32_t i = 1; i < n; i++) shape.next(t[i]);
  const TokenClass c = shape.numberClass();
  if (c == TokenClass::None) return false;
  if (floating != nullptr) *floating = c == TokenClass::Double;
  return true;
}

bool shortInteger(const char16_t* t, int32_t n, int64_t* v) {
  if (n <= 0) return false;
  PlainNumber r;
  NumberShape shape;
  readNumber(t, 0, n, r, shape);
  if (r.end != n || !r.shortInt) return false;
  *v = r.negative ? -static_cast<int64_t>(r.digits) : static_cast<int64_t>(r.digits);
  return true;
}

int32_t unescapeText(char16_t* text, bool decodeUnicode) {
  if (text == nullptr) return 0;
  int32_t r = 0;
  while (text[r] != 0 && text[r] != u'\\') r++;
  if (text[r] == 0) return r;
  int32_t w = r;
  while (text[r] != 0) {
    const char16_t u = text[r];
    if (u != u'\\') {
      text[w++] = u;
      r++;
      continue;
    }
    const char16_t x = text[r + 1];
    const char16_t one = x < 128 ? kOneUnitEscapes.unit[x] : 0;
    if (one != 0) {
      text[w++] = one;
      r += 2;
      continue;
    }
    switch (x) {
      case u'n':
        if (w == 0 || text[w - 1] == 13) {
          text[w++] = 10;
        } else {
          text[w++] = 13;
          text[w++] = 10;
        }
        r += 2;
        break;
      case u'u':
        if (decodeUnicode && text[r + 2] != 0 && text[r + 3] != 0 && text[r + 4] != 0 &&
            text[r + 5] != 0) {
          const uint32_t hi = escapeByte(text[r + 2], text[r + 3]);
          const uint32_t lo = escapeByte(text[r + 4], text[r + 5]);
          if (hi != 0 || lo != 0) text[w++] = static_cast<char16_t>(hi << 8 | lo);
          r += 6;
          break;
        }
        [[fallthrough]];
      default:
        // Kept as written; the unit after the backslash is looked at again as an ordinary one.
        text[w++] = u;
        r++;
        break;
    }
  }
  for (int32_t i = w; i < r; i++) text[i] = 0;
  return w;
}

int32_t classifyToken(const char16_t* token) {
  if (token == nullptr) return -1;
  return static_cast<int32_t>(classifyUnits(token, plat::lstrlenW(token)));
}

bool looksNumeric(const char16_t* token, bool* floating) {
  if (token == nullptr) return false;
  return numericUnits(token, plat::lstrlenW(token), floating);
}

}  // namespace ks

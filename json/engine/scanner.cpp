#include "json/engine/scanner.h"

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

// Reads the plain number at pos (its first unit a digit, sign or point) into r, then takes
// any further number units into shape; returns the position after the last number unit.
[[gnu::always_inline]] inline int32_t readNumber(const char16_t* s, int32_t pos, int32_t len,
                                                 PlainNumber& r, NumberShape& shape) {
  const int32_t p = readPlainNumber(s, pos, len, r);
  shape.start(r.parts);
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
    if (u == u'{' || u == u'[') return Stop::kOpen;
    if (u == closer) return Stop::kClose;
    if (u == u',') return Stop::kComma;
    // ':' and the other container's closer are ordinary units in a value.
    if (t.n == 0) {
      t.shape.first(u);
    } else {
      t.shape.next(u);
    }
    pos++;
    t.n++;
  }
  return Stop::kEnd;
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
        if (cls != kQuote) return Stop::kBad;
        nm.n++;
      }
      pos++;
      continue;
    }
    if (cls == 0) {
      if (closed) return Stop::kBad;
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
      if (nm.n > 0) return Stop::kBad;
      pos++;
      nm.q = u;
      nm.start = pos;
      continue;
    }
    if (u == u':') return Stop::kColon;
    if (u == u'{' || u == u'[') return Stop::kOpen;
    if (u == u'}') return Stop::kClose;
    if (u == u',') return Stop::kComma;
    // ']' is an ordinary unit in a name.
    if (closed) return Stop::kBad;
    nm.n++;
    pos++;
  }
  return Stop::kEnd;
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
  for (int32_t i = 0; i < n && !hasDigit; i++) hasDigit = number_detail::isDigit(t[i]);
  if (!hasDigit) {
    if (sameUnits(t, n, u"null", 4)) return TokenClass::kNull;
    if (sameUnits(t, n, u"true", 4) || sameUnits(t, n, u"false", 5)) return TokenClass::kBool;
    if (plat::lstrcmpW(t, u"null") == 0) return TokenClass::kNull;
    if (plat::lstrcmpW(t, u"true") == 0 || plat::lstrcmpW(t, u"false") == 0) {
      return TokenClass::kBool;
    }
  }
  bool floating = false;
  if (!numericUnits(t, n, &floating)) return TokenClass::kNone;
  return floating ? TokenClass::kDouble : TokenClass::kInt64;
}

bool numericUnits(const char16_t* t, int32_t n, bool* floating) {
  if (n <= 0) return false;
  NumberShape shape;
  shape.first(t[0]);
  for (int32_t i = 1; i < n; i++) shape.next(t[i]);
  const TokenClass c = shape.numberClass();
  if (c == TokenClass::kNone) return false;
  if (floating != nullptr) *floating = c == TokenClass::kDouble;
  return true;
}

bool shortInteger(const char16_t* t, int32_t n, int64_t* v) {
  if (n <= 0) return false;
  PlainNumber r;
  if (readPlainNumber(t, 0, n, r) != n || !r.shortInt) return false;
  *v = r.shortValue();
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

#include "json/engine/parser.h"

#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "json/engine/node_block.h"
#include "json/engine/node_records.h"
#include "json/engine/number.h"
#include "json/engine/text.h"

namespace ks {

namespace {

// Stack entry states.
constexpr int32_t kExpectName = 1;
constexpr int32_t kExpectValue = 2;
constexpr int32_t kAfterChild = 3;

constexpr int32_t kInitialStack = 1024;

// Character classes of the ASCII units the scan stops at. Made by hand from the scan rules:
// whitespace 9 10 13 32; the two quotes; the backslash; the structural units { } [ ] , :.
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
inline bool isWs(char16_t u) {
  return u == 9 || u == 10 || u == 13 || u == 32;
}
inline bool isDigit(char16_t u) {
  return u >= u'0' && u <= u'9';
}

// The first position from pos (below len) holding q or a backslash, or len: the ordinary
// units inside a quote, eight at a time.
inline int32_t skipQuoted(const char16_t* s, int32_t pos, int32_t len, char16_t q) {
#ifdef __SSE2__
  const __m128i vq = _mm_set1_epi16(static_cast<int16_t>(q));
  const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(u'\\'));
  while (pos + 8 <= len) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const int m = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, vq), _mm_cmpeq_epi16(v, vb)));
    if (m != 0) return pos + __builtin_ctz(static_cast<unsigned>(m)) / 2;
    pos += 8;
  }
#endif
  while (pos < len && s[pos] != q && s[pos] != u'\\') pos++;
  return pos;
}

// The first position from pos (below len) that is not layout (tab, LF, CR, space), or len:
// the indentation of a formatted text, eight units at a time.
inline int32_t skipLayout(const char16_t* s, int32_t pos, int32_t len) {
  if (pos >= len || !isWs(s[pos])) return pos;
#ifdef __SSE2__
  const __m128i space = _mm_set1_epi16(32), lf = _mm_set1_epi16(10), cr = _mm_set1_epi16(13),
                tab = _mm_set1_epi16(9);
  while (pos + 8 <= len) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + pos));
    const __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, space), _mm_cmpeq_epi16(v, lf)),
                                    _mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, tab)));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(ws));
    if (m != 0xFFFFu) return pos + __builtin_ctz(~m) / 2;
    pos += 8;
  }
#endif
  while (pos < len && isWs(s[pos])) pos++;
  return pos;
}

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

// looksNumeric on n units (the token may go on past them).
bool numericUnits(const char16_t* t, int32_t n, bool* floating) {
  if (n <= 0) return false;
  int points = 0, exps = 0, signs = 0;
  for (int32_t i = 0; i < n; i++) {
    const char16_t u = t[i];
    if (u <= 32) continue;
    if (isDigit(u)) continue;
    if (i == 0) {
      if (u == u'+' || u == u'-') continue;
      if (u == u'.') {
        points = 1;
        continue;
      }
      return false;
    }
    if (u == u'.') {
      if (++points > 1) return false;
    } else if (u == u'e' || u == u'E') {
      if (++exps > 1) return false;
    } else if (u == u'+' || u == u'-') {
      if (++signs > 1) return false;
    } else {
      return false;
    }
  }
  if (floating != nullptr) *floating = points == 1 || exps == 1 || signs == 1;
  return true;
}

bool sameUnits(const char16_t* t, int32_t n, const char16_t* word, int32_t wn) {
  return n == wn && memcmp(t, word, 2 * static_cast<size_t>(n)) == 0;
}

// classifyToken on a NUL-terminated token of n units. The keywords are compared with lstrcmpW
// (linguistic); a token holding a digit can never equal one of them, which spares numbers
// the comparison.
int32_t classifyUnits(const char16_t* t, int32_t n) {
  bool hasDigit = false;
  for (int32_t i = 0; i < n && !hasDigit; i++) hasDigit = isDigit(t[i]);
  if (!hasDigit) {
    if (sameUnits(t, n, u"null", 4)) return 0;
    if (sameUnits(t, n, u"true", 4) || sameUnits(t, n, u"false", 5)) return 3;
    if (plat::lstrcmpW(t, u"null") == 0) return 0;
    if (plat::lstrcmpW(t, u"true") == 0 || plat::lstrcmpW(t, u"false") == 0) return 3;
  }
  bool floating = false;
  if (!numericUnits(t, n, &floating)) return -1;
  return floating ? 1 : 2;
}

// A plain decimal token of 1 to 18 digits after an optional minus, read directly (exactly what
// _wtoi64 gives for it); false for any other token.
bool shortDecimal(const char16_t* t, int32_t n, int64_t* v) {
  int32_t i = t[0] == u'-' ? 1 : 0;
  if (n - i < 1 || n - i > 18) return false;
  int64_t r = 0;
  for (; i < n && isDigit(t[i]); i++) r = r * 10 + (t[i] - u'0');
  if (i != n) return false;
  *v = t[0] == u'-' ? -r : r;
  return true;
}

// Number shapes of the ASCII units, for NumberShape (made from looksNumeric's rules): a point,
// an exponent mark and a sign after the first unit may each come once; a unit of code 32 or
// less is passed over; any other unit is not part of a number.
constexpr uint8_t kShapePoint = 1, kShapeExp = 2, kShapeSign = 4, kShapeDigit = 8, kShapeSkip = 16,
                  kShapeOther = 32;
struct ShapeTable {
  uint8_t c[128] = {};
  constexpr ShapeTable() {
    for (int i = 0; i < 128; i++) c[i] = i <= 32 ? kShapeSkip : kShapeOther;
    for (int i = '0'; i <= '9'; i++) c[i] = kShapeDigit;
    c[u'.'] = kShapePoint;
    c[u'e'] = c[u'E'] = kShapeExp;
    c[u'+'] = c[u'-'] = kShapeSign;
  }
};
constexpr ShapeTable kShape;

// looksNumeric one unit at a time: a token read straight from the text is classified while it
// is scanned, so it is not walked again. first() takes the token's first unit, next() each
// later one, and run() a whole run of number units at once (the body of a number).
class NumberShape {
 public:
  void first(char16_t u) {
    const uint8_t c = shapeOf(u);
    if (c == kShapeDigit || c == kShapePoint) {
      seen_ = c;
    } else if (c != kShapeSign && c != kShapeSkip) {
      seen_ = kShapeOther;
    }
  }
  void next(char16_t u) { step(shapeOf(u)); }
  // The shapes of a token's first units read by readNumber, each mark at most once: the
  // same as first() and next() on them one by one.
  void start(uint8_t seen) { seen_ = seen; }
  // Takes the units from p while they are digits, points, exponent marks or signs; returns
  // the position of the first other unit (or len).
  int32_t run(const char16_t* s, int32_t p, int32_t len) {
    for (; p < len && s[p] < 128; p++) {
      const uint8_t c = kShape.c[s[p]];
      if ((c & (kShapeDigit | kMarks)) == 0) break;
      step(c);
    }
    return p;
  }
  bool hasDigit() const { return (seen_ & kShapeDigit) != 0; }
  // The classifyToken code of a token holding a digit: 1 Double, 2 Int64, -1 not a number.
  int32_t numberClass() const {
    if ((seen_ & kShapeOther) != 0 || twice_ != 0) return -1;
    return (seen_ & kMarks) != 0 ? 1 : 2;
  }

 private:
  static constexpr uint8_t kMarks = kShapePoint | kShapeExp | kShapeSign;
  static uint8_t shapeOf(char16_t u) { return u < 128 ? kShape.c[u] : kShapeOther; }
  void step(uint8_t c) {
    twice_ |= seen_ & c & kMarks;
    seen_ |= c;
  }

  uint8_t seen_ = 0;   // the shapes seen (a sign as the first unit is not a mark)
  uint8_t twice_ = 0;  // marks seen a second time
};

// One value token of an array item or of a member's value: the n units counted from g, and
// what the scan saw of them. plain: the counted units are exactly the n units at g (no layout
// after the start, no escape, no quote after the first unit), so shape describes the token.
struct Token {
  int32_t g = 0;
  int32_t n = 0;
  char16_t q = 0;  // the quote still open
  bool escapes = false;
  bool plain = true;
  NumberShape shape;
  // A plain number at the token's start, read while it was scanned (readNumber): it is the
  // whole token when the token is plain and numEnd is g + n.
  int32_t numEnd = -1;
  uint64_t digits = 0;    // the digits before the exponent, as one integer when readable
  int32_t exp10 = 0;      // the value is ±digits × 10^exp10
  bool readable = false;  // 1 to 19 digits before the exponent, an exponent of 1 to 4 digits
  bool negative = false;  // a leading minus
  bool shortInt = false;  // an optional minus and 1 to 18 digits only
};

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

// Reads the number units of a token from its first unit at pos (a digit, sign or point) in
// the order of a plain number (sign, digits, point, digits, exponent mark, sign, digits) and
// records the number in t, then takes any further number units as looksNumeric counts them.
// Returns the position after the last number unit.
int32_t readNumber(const char16_t* s, int32_t pos, int32_t len, Token& t) {
  int32_t p = pos;
  const char16_t first = s[p];
  if (first == u'-' || first == u'+') p++;
  uint8_t seen = 0;
  uint64_t w = 0;
  int32_t count = digitRun(s, p, len, w);  // all digits before the exponent
  int32_t frac = 0;                        // those after the point
  if (p < len && s[p] == u'.') {
    seen = kShapePoint;
    p++;
    frac = digitRun(s, p, len, w);
    count += frac;
  }
  if (count > 0) seen |= kShapeDigit;
  int32_t e = 0;
  bool expOk = true;
  if (p < len && (s[p] == u'e' || s[p] == u'E')) {
    seen |= kShapeExp;
    p++;
    bool down = false;
    if (p < len && (s[p] == u'-' || s[p] == u'+')) {
      seen |= kShapeSign;
      down = s[p] == u'-';
      p++;
    }
    const int32_t from = p;
    for (; p < len && isDigit(s[p]); p++) {
      if (p - from < 4) e = e * 10 + (s[p] - u'0');
    }
    if (p > from) seen |= kShapeDigit;
    expOk = p > from && p - from <= 4;
    if (down) e = -e;
  }
  t.numEnd = p;
  t.digits = w;
  t.exp10 = e - frac;
  // Leading zeros count here: a longer text is left to the number reader.
  t.readable = count > 0 && count <= 19 && expOk;
  t.negative = first == u'-';
  t.shortInt =
      (seen & (kShapePoint | kShapeExp)) == 0 && first != u'+' && count >= 1 && count <= 18;
  t.shape.start(seen);
  return t.shape.run(s, p, len);
}

// Where a token scan stopped: at a comma, at the container's closing unit, at an opening
// brace or bracket, or at the end of the text.
enum class Stop { Comma, Close, Open, End };

struct Entry {
  JsonNode* node;
  int32_t state;
};

class Parser {
 public:
  Parser(JsonNode* target, const char16_t* s, int32_t len, uint32_t options)
      : target_(target), heap_(target->heap), s_(s), len_(len), options_(options) {}
  ~Parser() {
    plat::HeapFree(heap_, 0, stack_);
    plat::HeapFree(heap_, 0, tok_);
  }

  bool init() {
    stack_ = static_cast<Entry*>(plat::HeapAlloc(heap_, 0, sizeof(Entry) * kInitialStack));
    if (stack_ == nullptr) return false;
    cap_ = kInitialStack;
    // The token buffer grows on demand up to the text's length (one token never exceeds it).
    return reserveToken(len_ < 1024 ? len_ + 2 : 1024);
  }

  int32_t run(int32_t* errorPos);

 private:
  int32_t fail(int32_t status, int32_t where) {
    errPos_ = where;
    return status;
  }

  bool reserveToken(int32_t n) {
    if (n <= tokCap_) return true;
    int32_t cap = tokCap_ * 2 > n ? tokCap_ * 2 : n;
    if (cap > len_ + 2) cap = len_ + 2 > n ? len_ + 2 : n;
    auto* t = static_cast<char16_t*>(plat::HeapAlloc(heap_, 0, 2 * static_cast<size_t>(cap)));
    if (t == nullptr) return false;
    plat::HeapFree(heap_, 0, tok_);
    tok_ = t;
    tokCap_ = cap;
    return true;
  }

  bool push(JsonNode* node, int32_t state) {
    if (count_ == cap_) {
      if (cap_ > 0x0FFFFFFF) return false;
      auto* e = static_cast<Entry*>(
          plat::HeapAlloc(heap_, 0, sizeof(Entry) * 2 * static_cast<size_t>(cap_)));
      if (e == nullptr) return false;
      memcpy(e, stack_, sizeof(Entry) * static_cast<size_t>(count_));
      plat::HeapFree(heap_, 0, stack_);
      stack_ = e;
      cap_ *= 2;
    }
    stack_[count_++] = {node, state};
    return true;
  }

  void popTop() {
    count_--;
    if (count_ > 0) stack_[count_ - 1].state = kAfterChild;
  }

  // Copies n units at g into the token, NUL-terminated, decoding escapes when there are any;
  // returns the token's length, -1 when the buffer cannot grow.
  int32_t loadToken(int32_t g, int32_t n, bool escapes) {
    if (!reserveToken(n + 1)) return -1;
    memcpy(tok_, s_ + g, 2 * static_cast<size_t>(n));
    tok_[n] = 0;
    return escapes ? unescapeText(tok_, options_ & kParseDecodeUnicode) : n;
  }

  int32_t openContainer(bool object, int32_t pos, int32_t nameStart, int32_t nameLen,
                        bool nameEscapes);
  Stop scanToken(int32_t& pos, char16_t closer, Token& t);
  int32_t scanArray(int32_t& pos);
  int32_t scanObject(int32_t& pos);
  int32_t scanBare();
  NodeBlock makeValue(int32_t g, int32_t n, bool escapes, const Token* scanned, int32_t* status,
                      int32_t keyUnits, bool inBlock);
  int32_t classifyScanned(const Token& t, int32_t n);
  int32_t putNamed(JsonNode* object, NodeBlock child, int32_t nameStart, int32_t nameLen,
                   bool nameEscapes);
  bool applyBare();

  JsonNode* target_;
  plat::Handle heap_;
  const char16_t* s_;
  int32_t len_;
  uint32_t options_;
  Entry* stack_ = nullptr;
  int32_t cap_ = 0;
  int32_t count_ = 0;
  char16_t* tok_ = nullptr;
  int32_t tokCap_ = 0;
  int32_t errPos_ = 0;
  // A bare value outside any container: the whole text is read as one scalar. Reading it
  // again at every later unit gives the same value each time, so it is read once, and the
  // target takes it at the end unless a container opened on the target since.
  int32_t bareVerdict_ = 1;  // 1 not read yet, 0 readable, < 0 the failure status
  bool barePending_ = false;
};

int32_t Parser::run(int32_t* errorPos) {
  int32_t status = ParseOk;
  int32_t pos = 0;
  for (; pos <= len_; pos++) {
    pos = skipLayout(s_, pos, len_);
    const char16_t c = pos < len_ ? s_[pos] : 0;
    if (c == 0 || isWs(c)) continue;
    if (c == u'{' || c == u'[') {
      status = openContainer(c == u'{', pos, -1, 0, false);
    } else if (count_ == 0) {
      status = scanBare();
    } else if (stack_[count_ - 1].node->kind == kJsonArray) {
      status = scanArray(pos);
    } else {
      status = scanObject(pos);
    }
    if (status != ParseOk) break;
  }
  if (status == ParseOk && count_ > 0) status = fail(ParseUnclosed, len_ + 1);
  if (status == ParseOk && barePending_ && !applyBare()) status = fail(ParseNoMemory, 0);
  if (status != ParseOk) {
    clearContent(target_);
  } else {
    errPos_ = 0;
  }
  if (errorPos != nullptr) *errorPos = errPos_;
  return status;
}

int32_t Parser::putNamed(JsonNode* object, NodeBlock child, int32_t nameStart, int32_t nameLen,
                         bool nameEscapes) {
  if (nameStart + nameLen > len_) nameLen = len_ - nameStart;
  const char16_t* name = s_ + nameStart;
  int32_t n = nameLen;
  if (nameEscapes) {
    n = loadToken(nameStart, nameLen, true);
    if (n < 0) return ParseNoMemory;
    name = tok_;
  }
  return putMemberKeyed(object, name, n, child.node, child.keyRoom, nameLen) ? ParseOk
                                                                             : ParseNoMemory;
}

int32_t Parser::openContainer(bool object, int32_t pos, int32_t nameStart, int32_t nameLen,
                              bool nameEscapes) {
  if (count_ == 0) {
    const int32_t kind = object ? kJsonObject : kJsonArray;
    if (barePending_ || target_->kind != kind) {
      barePending_ = false;
      if (object) {
        makeObject(target_, 0);
      } else {
        makeArray(target_, 0);
      }
    }
    if (!push(target_, object ? kExpectName : kExpectValue)) return fail(ParseNoMemory, pos);
    return ParseOk;
  }
  Entry& top = stack_[count_ - 1];
  if (top.state != kExpectValue) return fail(ParseBadStructure, pos);
  JsonNode* parent = top.node;
  const int32_t kind = object ? kJsonObject : kJsonArray;
  if (parent->kind == kJsonArray) {
    JsonNode* c = newNodeBlock(target_, kind, nullptr, 0, 0).node;
    if (c == nullptr) return fail(ParseNoMemory, pos);
    if (!appendItem(parent, c)) {
      freeNode(c);
      return fail(ParseNoMemory, pos);
    }
    if (!push(c, object ? kExpectName : kExpectValue)) return fail(ParseNoMemory, pos);
    return ParseOk;
  }
  if (nameStart == -1 || nameLen <= 0) return fail(ParseBadStructure, pos);
  const NodeBlock c = newNodeBlock(target_, kind, nullptr, 0, nameLen);
  if (c.node == nullptr) return fail(ParseNoMemory, pos);
  if (putNamed(parent, c, nameStart, nameLen, nameEscapes) != ParseOk) {
    freeNode(c.node);
    return fail(ParseNoMemory, pos);
  }
  if (!push(c.node, object ? kExpectName : kExpectValue)) return fail(ParseNoMemory, pos);
  return ParseOk;
}

// Reads one value token from pos (an array item, or a member's value after its colon) and
// stops on the unit that ends it, which pos is left on: a comma, closer, an opening brace or
// bracket outside a quote, or the end of the text. Whitespace outside a quote before the
// token moves its start; quotes, escapes and every other unit are counted into it. Units
// outside a quote are classified as they go by.
Stop Parser::scanToken(int32_t& pos, char16_t closer, Token& t) {
  const char16_t* s = s_;
  const int32_t len = len_;
  while (pos < len) {
    if (t.q != 0) {
      const int32_t e = skipQuoted(s, pos, len, t.q);
      t.n += e - pos;
      pos = e;
      if (pos >= len) break;
    }
    const char16_t u = s[pos];
    const uint8_t cls = classOf(u);
    if (cls == 0 && t.q == 0) {
      if (t.n == 0) {
        int32_t e;
        if (isDigit(u) || u == u'-' || u == u'+' || u == u'.') {
          e = readNumber(s, pos, len, t);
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
    if (cls == kSlash) {  // inside a quote or not
      const int32_t k = pos + 1 < len && s[pos + 1] == u'u' ? 6 : 2;
      pos += k;
      t.n += k;
      t.escapes = true;
      t.plain = false;
      continue;
    }
    if (t.q != 0) {
      // Inside a quote only the backslash and the closing quote matter.
      if (u == t.q) t.q = 0;
      pos++;
      t.n++;
      continue;
    }
    if (cls == kWs) {
      // Layout is never counted: before the token it moves the start; after it the token
      // stays plain when the scan stops right after the layout.
      pos = skipLayout(s, pos + 1, len);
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

// An item of the array on top of the stack, from pos.
int32_t Parser::scanArray(int32_t& pos) {
  Entry& e = stack_[count_ - 1];
  JsonNode* array = e.node;
  if (e.state == kAfterChild) {
    e.state = kExpectValue;
    if (s_[pos] == u',') return ParseOk;
  }
  if (e.state != kExpectValue) return fail(ParseBadValue, pos);
  Token t;
  t.g = pos;
  const Stop stop = scanToken(pos, u']', t);
  if (stop == Stop::Open) {
    if (t.n == 0) return openContainer(s_[pos] == u'{', pos, -1, 0, false);
    return fail(ParseBadValue, t.g);
  }
  if (stop == Stop::Close) {
    popTop();
    if (t.n == 0) return ParseOk;  // otherwise the item belongs to the popped array
  }
  if (t.q != 0) return fail(ParseOpenQuote, t.g);
  if (t.n == 0) return ParseOk;
  int32_t status;
  JsonNode* node = makeValue(t.g, t.n, t.escapes, &t, &status, 0, true).node;
  if (node == nullptr) return fail(status, t.g);
  if (!appendItem(array, node)) {
    freeNode(node);
    return fail(ParseNoMemory, t.g);
  }
  return ParseOk;
}

// A member of the object on top of the stack, from pos: a name, a colon and a value.
int32_t Parser::scanObject(int32_t& pos) {
  Entry& e = stack_[count_ - 1];
  JsonNode* object = e.node;
  if (e.state == kAfterChild) {
    e.state = kExpectName;
    if (s_[pos] == u',') return ParseOk;
  }
  if (e.state != kExpectName) return fail(ParseBadStructure, pos);
  const char16_t* s = s_;
  const int32_t len = len_;
  int32_t nameStart = pos, nameLen = 0;
  bool nameClosed = false, nameEscapes = false, colon = false, popped = false;
  char16_t q = 0;
  // The name, up to its colon.
  while (pos < len) {
    if (q != 0 && !nameClosed) {
      const int32_t e = skipQuoted(s, pos, len, q);
      nameLen += e - pos;
      pos = e;
      if (pos >= len) break;
    }
    const char16_t u = s[pos];
    const uint8_t cls = classOf(u);
    if (q != 0) {
      if (cls == kSlash) {
        const int32_t k = pos + 1 < len && s[pos + 1] == u'u' ? 6 : 2;
        pos += k;
        nameLen += k;
        nameEscapes = true;
        continue;
      }
      if (u == q) {
        q = 0;
        nameClosed = true;
      } else {
        // After a closed name ("" then a second quote) any unit but a quote is an error.
        if (nameClosed && cls != kQuote) return fail(ParseBadStructure, pos);
        nameLen++;
      }
      pos++;
      continue;
    }
    if (cls == 0) {
      if (nameClosed) return fail(ParseBadStructure, pos);
      nameLen++;
      pos++;
      continue;
    }
    if (cls == kWs) {
      pos++;
      if (nameLen == 0) nameStart = pos;
      continue;
    }
    if (cls == kQuote) {
      // A quote after unquoted name units is reported at the quote itself.
      if (nameLen > 0) return fail(ParseBadStructure, pos);
      pos++;
      q = u;
      nameStart = pos;
      continue;
    }
    if (cls == kSlash) {
      const int32_t k = pos + 1 < len && s[pos + 1] == u'u' ? 6 : 2;
      pos += k;
      nameLen += k;
      nameEscapes = true;
      continue;
    }
    if (u == u':') {
      if (nameLen == 0) return fail(ParseBadStructure, pos);
      pos++;
      colon = true;
      e.state = kExpectValue;
      break;
    }
    if (u == u'{' || u == u'[') {
      return openContainer(u == u'{', pos, nameStart, nameLen, nameEscapes);
    }
    if (u == u'}') {
      popTop();
      if (nameLen == 0) return ParseOk;
      popped = true;
      break;
    }
    if (u == u',') break;
    // ']' is an ordinary unit in a name.
    if (nameClosed) return fail(ParseBadStructure, pos);
    nameLen++;
    pos++;
  }
  // The value, after the colon.
  Token t;
  if (colon) {
    t.g = pos;
    const Stop stop = scanToken(pos, u'}', t);
    if (stop == Stop::Open) {
      if (t.n == 0) return openContainer(s_[pos] == u'{', pos, nameStart, nameLen, nameEscapes);
      return fail(ParseBadValue, t.g);
    }
    if (stop == Stop::Close) {
      popTop();
      popped = true;  // the member belongs to the popped object
    }
    q = t.q;
  }
  if (nameLen == 0 && t.n > 0) return fail(ParseBadStructure, nameStart);
  if (nameLen > 0 && t.n == 0) return fail(ParseBadValue, t.g);
  if (q != 0) return fail(ParseOpenQuote, nameLen > 0 ? nameStart : t.g);
  if (!popped) e.state = kExpectName;
  int32_t status;
  const NodeBlock node = makeValue(t.g, t.n, t.escapes, &t, &status, nameLen, true);
  if (node.node == nullptr) return fail(status, t.g);
  if (putNamed(object, node, nameStart, nameLen, nameEscapes) != ParseOk) {
    freeNode(node.node);
    return fail(ParseNoMemory, t.g);
  }
  return ParseOk;
}

// The classifyToken code of a token read by scanToken (not a quoted string) whose units within
// the text are the n at t.g (an escape at the very end counts past the text); -2 when the
// token buffer cannot grow. A plain token is classified from what the scan saw: a number by
// its shape, a keyword by its units. Other tokens (and a plain one without digits that is not
// spelled as a keyword, which lstrcmpW may still find equal to one) are copied and classified
// as written.
int32_t Parser::classifyScanned(const Token& t, int32_t n) {
  if (t.plain) {
    if (t.shape.hasDigit()) return t.shape.numberClass();
    const char16_t* u = s_ + t.g;
    if (sameUnits(u, t.n, u"null", 4)) return 0;
    if (sameUnits(u, t.n, u"true", 4) || sameUnits(u, t.n, u"false", 5)) return 3;
  }
  if (loadToken(t.g, n, false) < 0) return -2;
  return classifyUnits(tok_, n);
}

// The node for the n units at g (clamped to the text), or none with *status set. scanned: what
// scanToken saw of them, or null (the bare value). inBlock: one block holding the node, its
// text and room for a name of keyUnits units; otherwise the plain constructors (the bare value
// hands its parts over to the target).
NodeBlock Parser::makeValue(int32_t g, int32_t n, bool escapes, const Token* scanned,
                            int32_t* status, int32_t keyUnits, bool inBlock) {
  NodeBlock none{nullptr, nullptr};
  if (n > len_ - g) n = len_ - g;
  const char16_t* t = s_ + g;
  const char16_t first = n > 0 ? t[0] : 0;
  *status = ParseBadValue;
  if (first == u'"' || first == u'\'') {
    if (n < 2 || t[n - 1] != first) return none;
    int32_t m = n;
    if (escapes) {
      m = loadToken(g, n, true);
      if (m < 0) {
        *status = ParseNoMemory;
        return none;
      }
      t = tok_;
    }
    const int32_t h = m - 2;
    if (h < 0) return none;
    NodeBlock b{nullptr, nullptr};
    if (inBlock) {
      b = newNodeBlock(target_, kJsonString, t + 1, h, keyUnits);
    } else {
      b.node = newString(target_, t + 1, h);
      if (b.node != nullptr && h > 0 && b.node->text() == nullptr) {
        freeNode(b.node);
        b.node = nullptr;
      }
    }
    if (b.node == nullptr) *status = ParseNoMemory;
    return b;
  }
  int32_t cls;
  if (scanned != nullptr) {
    cls = classifyScanned(*scanned, n);
  } else {
    cls = loadToken(g, n, false) < 0 ? -2 : classifyUnits(tok_, n);
  }
  if (cls == -2) {
    *status = ParseNoMemory;
    return none;
  }
  if (cls < 0) return none;
  // A number is converted once, here, from its written units; _wtoi64 beyond the short plain
  // form reads a NUL-terminated copy.
  double d = 0;
  int64_t i = 0;
  const bool read =
      scanned != nullptr && scanned->plain && scanned->numEnd == g + n && scanned->readable;
  if (cls == 1) {
    if (read && (scanned->digits == 0 || decimalToDouble(scanned->digits, scanned->exp10, &d))) {
      if (scanned->negative) d = -d;
    } else {
      d = ks::readDecimalUnits(t, n);
    }
  }
  if (cls == 2 && read && scanned->shortInt) {
    i = scanned->negative ? -static_cast<int64_t>(scanned->digits)
                          : static_cast<int64_t>(scanned->digits);
  } else if (cls == 2 && !shortDecimal(t, n, &i)) {
    if (loadToken(g, n, false) < 0) {
      *status = ParseNoMemory;
      return none;
    }
    i = plat::wtoi64(tok_);
  }
  const bool truth = t[0] == u't';
  NodeBlock b{nullptr, nullptr};
  if (inBlock) {
    static constexpr int32_t kKind[] = {kJsonNull, kJsonDouble, kJsonInt64, kJsonBool};
    const char16_t* text = cls == 0 ? nullptr : cls == 3 ? (truth ? u"true" : u"false") : t;
    const int32_t tn = cls == 0 ? 0 : cls == 3 ? (truth ? 4 : 5) : n;
    b = newNodeBlock(target_, kKind[cls], text, tn, keyUnits);
    if (b.node != nullptr) {
      if (cls == 1) b.node->setDouble(d);
      if (cls == 2) b.node->setInt64(i);
      if (cls == 3) b.node->value.halves[0] = truth ? 1 : 0;
    }
  } else {
    switch (cls) {
      case 0:
        b.node = newNull(target_);
        break;
      case 1:
        b.node = newDoubleUnits(target_, d, t, n);
        break;
      case 2:
        b.node = newInt64Units(target_, i, t, n);
        break;
      default:
        b.node = newBool(target_, truth);
        break;
    }
    if (b.node != nullptr && b.node->kind != kJsonNull && b.node->numText == nullptr) {
      freeNode(b.node);
      b.node = nullptr;
    }
  }
  if (b.node == nullptr) *status = ParseNoMemory;
  return b;
}

int32_t Parser::scanBare() {
  if (options_ & kParseIgnoreOutside) return ParseOk;
  if (bareVerdict_ == 1) {
    // Classify the whole text once; the target takes the value at the end of the parse.
    int32_t status;
    bool escapes = false;
    for (int32_t i = 0; i < len_ && !escapes; i++) escapes = s_[i] == u'\\';
    JsonNode* node = makeValue(0, len_, escapes, nullptr, &status, 0, true).node;
    bareVerdict_ = node != nullptr ? 0 : status;
    freeNode(node);
  }
  if (bareVerdict_ < 0) return fail(bareVerdict_, 0);
  barePending_ = true;
  return ParseOk;
}

// The target becomes the bare value: cleared, then the kind, value and numText of the node
// the matching constructor makes.
bool Parser::applyBare() {
  bool escapes = false;
  for (int32_t i = 0; i < len_ && !escapes; i++) escapes = s_[i] == u'\\';
  int32_t status;
  JsonNode* node = makeValue(0, len_, escapes, nullptr, &status, 0, false).node;
  if (node == nullptr) return false;
  clearContent(target_);
  target_->kind = node->kind;
  target_->value = node->value;
  target_->numText = node->numText;
  plat::HeapFree(node->heap, 0, node);
  return true;
}

}  // namespace

int32_t parseInto(JsonNode* target, Utf16ByteView text, uint32_t options, int32_t* errorPos) {
  if (errorPos != nullptr) *errorPos = 0;
  if (target == nullptr || text.bytes == nullptr || text.size <= 0) return ParseNoText;
  const int32_t len = textUnits(text);
  Parser p(target, reinterpret_cast<const char16_t*>(text.bytes), len, options);
  if (!p.init()) {
    if (errorPos != nullptr) *errorPos = 0;
    return ParseNoMemory;
  }
  clearContent(target);
  return p.run(errorPos);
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
    switch (x) {
      case u'\\':
      case u'/':
      case u'"':
        text[w++] = x;
        r += 2;
        break;
      case u'b':
        text[w++] = 8;
        r += 2;
        break;
      case u't':
        text[w++] = 9;
        r += 2;
        break;
      case u'r':
        text[w++] = 13;
        r += 2;
        break;
      case u'f':
        text[w++] = 12;
        r += 2;
        break;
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
  return classifyUnits(token, plat::lstrlenW(token));
}

bool looksNumeric(const char16_t* token, bool* floating) {
  if (token == nullptr) return false;
  return numericUnits(token, plat::lstrlenW(token), floating);
}

}  // namespace ks

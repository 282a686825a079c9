#include "json/engine/serializer.h"

#include <cstring>

#include "json/engine/text.h"
#include "json/engine/walk_stack.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ks {

namespace {

int64_t gBufferLimit = 0x7FFFFFF0;

bool growFor(TextBuffer* b, int32_t k) {
  if (k < 0) return false;
  const int64_t need = 2 * (static_cast<int64_t>(b->length) + k) + 2;
  if (b->chars != nullptr && b->capacityBytes >= need) return true;
  const int64_t size = b->chars == nullptr ? 2 * static_cast<int64_t>(k) + 2
                                           : 2 * static_cast<int64_t>(b->capacityBytes) +
                                                 2 * static_cast<int64_t>(k) + 2;
  if (size > gBufferLimit) return false;
  auto* c = static_cast<char16_t*>(
      plat::HeapAlloc(b->heap, plat::kHeapZeroMemory, static_cast<size_t>(size)));
  if (c == nullptr) return false;
  if (b->chars != nullptr) {
    // Everything past the written length is zero in both blocks.
    memcpy(c, b->chars, 2 * static_cast<size_t>(b->length));
    plat::HeapFree(b->heap, 0, b->chars);
  }
  b->chars = c;
  b->capacityBytes = static_cast<int32_t>(size);
  return true;
}

// Escape table: 0 = copied, else the letter after the backslash.
// Made from the value escapes 8 b, 9 t, 10 n, 12 f, 13 r, '"' '"', '\\' '\\'; names add '/' '/'.
struct EscapeTable {
  char16_t value[128] = {};
  char16_t name[128] = {};
  char16_t none[128] = {};
  constexpr EscapeTable() {
    value[8] = u'b';
    value[9] = u't';
    value[10] = u'n';
    value[12] = u'f';
    value[13] = u'r';
    value[u'"'] = u'"';
    value[u'\\'] = u'\\';
    for (int i = 0; i < 128; i++) name[i] = value[i];
    name[u'/'] = u'/';
  }
};
constexpr EscapeTable kEscape;

enum class Escape { kNone, kValue, kName };

constexpr const char16_t* tableOf(Escape e) {
  return e == Escape::kName ? kEscape.name : e == Escape::kValue ? kEscape.value : kEscape.none;
}

#ifdef __SSE2__
// Bit mask (two bits per unit) of the eight units at s that cannot be copied as they are: with
// escapes every unit below 0x20 (the escape table decides), '"', '\\' and for names '/'; for
// code page 936 output every unit from 0x80 on.
template <Escape kE, bool kAsciiOnly>
inline int stopMask(const char16_t* s) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i zero = _mm_setzero_si128();
  int mask = 0;
  if constexpr (kE != Escape::kNone) {
    __m128i bad = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(0x1F)), zero);
    bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16(u'"')));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\\')));
    if constexpr (kE == Escape::kName) {
      bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16(u'/')));
    }
    mask = _mm_movemask_epi8(bad);
  }
  if constexpr (kAsciiOnly) {
    const __m128i high = _mm_and_si128(v, _mm_set1_epi16(static_cast<int16_t>(0xFF80)));
    mask |= ~_mm_movemask_epi8(_mm_cmpeq_epi16(high, zero)) & 0xFFFF;
  }
  return mask;
}
#endif

// A UTF-16 text escaped into out (room for 2n units). Runs that need nothing are found eight
// units at a time; only the units up to the written end are stored, so what lies past it stays
// as it was (a TextBuffer keeps zeros there).
template <Escape kE>
char16_t* escapeUtf16(const char16_t* s, int32_t n, char16_t* out) {
  const char16_t* table = tableOf(kE);
  int32_t i = 0;
  while (i < n) {
#ifdef __SSE2__
    while (i + 8 <= n) {
      const int mask = stopMask<kE, false>(s + i);
      if (mask == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        i += 8;
        out += 8;
        continue;
      }
      const int k = __builtin_ctz(static_cast<unsigned>(mask)) / 2;
      for (int j = 0; j < k; j++) out[j] = s[i + j];
      i += k;
      out += k;
      break;
    }
    if (i >= n) break;
#endif
    const char16_t u = s[i++];
    const char16_t e = u < 128 ? table[u] : 0;
    if (e == 0) {
      *out++ = u;
    } else {
      out[0] = u'\\';
      out[1] = e;
      out += 2;
    }
  }
  return out;
}

// A UTF-16 text as code page 936, escaped, into out (room for 2n bytes): ASCII runs eight units
// at a time, every other unit through the conversion table (what it cannot answer goes to the
// platform). Bytes past the written end may be overwritten. Null when the platform fails.
template <Escape kE>
char* escapeGbk(const char16_t* s, int32_t n, char* out, const uint16_t* enc) {
  const char16_t* table = tableOf(kE);
  int32_t i = 0;
  while (i < n) {
#ifdef __SSE2__
    while (i + 8 <= n) {
      const int mask = stopMask<kE, true>(s + i);
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
      if (mask == 0) {
        i += 8;
        out += 8;
        continue;
      }
      const int k = __builtin_ctz(static_cast<unsigned>(mask)) / 2;
      i += k;
      out += k;
      break;
    }
    if (i >= n) break;
#endif
    const char16_t u = s[i];
    if (u < 0x80) {
      const char16_t e = table[u];
      if (e == 0) {
        *out++ = static_cast<char>(u);
      } else {
        out[0] = '\\';
        out[1] = static_cast<char>(e);
        out += 2;
      }
      i++;
      continue;
    }
    // A run of other units (CJK text mostly).
    do {
      const uint16_t c = enc[s[i]];
      if (c == ks::gbk::kAskPlatform) {
        int32_t j = i + 1;
        while (j < n && enc[s[j]] == ks::gbk::kAskPlatform) j++;
        out = ks::gbk::narrowByPlatform(s + i, j - i, out);
        if (out == nullptr) return nullptr;
        i = j;
        continue;
      }
      out = ks::gbk::putEncoded(c, out);
      i++;
    } while (i < n && s[i] >= 0x80);
  }
  return out;
}

inline int32_t unitsLen(const char16_t* t) {
  if (t == nullptr) return 0;
  const char16_t* p = t;
  while (*p) p++;
  return static_cast<int32_t>(p - t);
}

// Output into a TextBuffer: UTF-16 units; the buffer keeps zeros past its length.
class Utf16Sink {
 public:
  using Unit = char16_t;
  static constexpr bool kGrowsWithin = false;  // the writer measures each item first
  explicit Utf16Sink(TextBuffer* b) : b_(b) {}

  // Room for k units; null when the buffer cannot grow.
  char16_t* begin(int64_t k) {
    if (k > 0x3FFFFFF0) return nullptr;
    if (b_->chars != nullptr && b_->capacityBytes >= 2 * (static_cast<int64_t>(b_->length) + k) + 2)
      return b_->chars + b_->length;
    return bufReserve(b_, static_cast<int32_t>(k));
  }
  void end(char16_t* p) { b_->length = static_cast<int32_t>(p - b_->chars); }
  // Units the text of n units takes at most.
  static int64_t room(int64_t n, bool escape) { return (escape ? 2 : 1) * n; }
  static char16_t* text(char16_t* p, const char16_t* t, int32_t n, Escape e) {
    switch (e) {
      case Escape::kValue:
        return escapeUtf16<Escape::kValue>(t, n, p);
      case Escape::kName:
        return escapeUtf16<Escape::kName>(t, n, p);
      default:
        memcpy(p, t, 2 * static_cast<size_t>(n));
        return p + n;
    }
  }

 private:
  TextBuffer* b_;
};

// Output as code page 936 bytes into a block of the process heap that becomes the result; it
// grows geometrically, also in the middle of an item (ensure), and is not kept zeroed (take()
// zeroes or gives back what follows the text). Texts are written as they are read: a short text
// in one pass, a long one measured first and then converted in runs.
class GbkSink {
 public:
  using Unit = char;
  static constexpr bool kGrowsWithin = true;
  explicit GbkSink(int32_t initialChars) : enc_(ks::gbk::tables().encode) {
    if (initialChars <= 0) initialChars = 1024;
    if (initialChars > 0x3FFFFFF0) return;
    const int64_t cap = 2 * static_cast<int64_t>(initialChars) + 2;
    bytes_ =
        static_cast<char*>(plat::HeapAlloc(plat::GetProcessHeap(), 0, static_cast<size_t>(cap)));
    if (bytes_ != nullptr) end_ = bytes_ + cap;
  }
  GbkSink(const GbkSink&) = delete;
  GbkSink& operator=(const GbkSink&) = delete;
  ~GbkSink() { plat::HeapFree(plat::GetProcessHeap(), 0, bytes_); }

  bool ok() const { return bytes_ != nullptr; }
  // Room for k more bytes at p (and the NUL after them); the same place in a grown block, or
  // null when the block cannot grow.
  char* ensure(char* p, int64_t k) {
    if (end_ - p > k) return p;
    const int64_t len = p - bytes_;
    const int64_t cap = end_ - bytes_;
    const int64_t need = len + k + 1;
    int64_t size = 2 * cap + k + 1;
    if (size > gBufferLimit) size = need;
    if (need > gBufferLimit) return nullptr;
    void* q = plat::HeapReAlloc(plat::GetProcessHeap(), 0, bytes_, static_cast<size_t>(size));
    if (q == nullptr) return nullptr;
    bytes_ = static_cast<char*>(q);
    end_ = bytes_ + size;
    return bytes_ + len;
  }
  char* begin(int64_t k) { return ensure(bytes_ + len_, k); }
  void end(char* p) { len_ = p - bytes_; }

  // The text t (NUL-terminated) at p, escaped as e says; null when the block cannot grow or the
  // platform's conversion fails.
  char* text(char* p, const char16_t* t, Escape e) {
    const char16_t* table = tableOf(e);
    // Room for the short text, and for what the item still writes after a text when the block grew
    // within it (a closing quote, a colon, a value's opening or a keyword; its reservation was
    // made in the old block).
    constexpr int32_t kShort = 16;
    constexpr int32_t kTail = 16;
    p = ensure(p, 2 * kShort + kTail);
    if (p == nullptr) return nullptr;
    int32_t i = 0;
    for (; i < kShort; i++) {
      const char16_t u = t[i];
      if (u == 0) return p;
      if (u < 0x80) {
        const char16_t x = table[u];
        if (x == 0) {
          *p++ = static_cast<char>(u);
        } else {
          p[0] = '\\';
          p[1] = static_cast<char>(x);
          p += 2;
        }
        continue;
      }
      const uint16_t c = enc_[u];
      if (c == ks::gbk::kAskPlatform) break;
      p = ks::gbk::putEncoded(c, p);
    }
    const int32_t n = unitsLen(t + i);
    if (n == 0) return p;
    p = ensure(p, 2 * static_cast<int64_t>(n) + kTail);
    if (p == nullptr) return nullptr;
    switch (e) {
      case Escape::kValue:
        return escapeGbk<Escape::kValue>(t + i, n, p, enc_);
      case Escape::kName:
        return escapeGbk<Escape::kName>(t + i, n, p, enc_);
      default:
        return escapeGbk<Escape::kNone>(t + i, n, p, enc_);
    }
  }

  // The text, NUL-terminated with nothing but zeros after it; the sink is empty afterwards.
  char* take() {
    bytes_[len_] = 0;
    const int64_t used = len_ + 1;
    const int64_t cap = end_ - bytes_;
    char* r = bytes_;
    void* s = cap - used > 256
                  ? plat::HeapReAlloc(plat::GetProcessHeap(), 0, r, static_cast<size_t>(used))
                  : nullptr;
    if (s != nullptr) {
      r = static_cast<char*>(s);
    } else {
      memset(r + used, 0, static_cast<size_t>(cap - used));
    }
    bytes_ = end_ = nullptr;
    len_ = 0;
    return r;
  }

 private:
  const uint16_t* enc_;
  char* bytes_ = nullptr;
  char* end_ = nullptr;
  int64_t len_ = 0;
};

template <class U>
inline U* put(U* p, const char* ascii, int32_t n) {
  for (int32_t i = 0; i < n; i++) p[i] = static_cast<U>(ascii[i]);
  return p + n;
}

// The writer: each item (separator, layout, name, and a scalar or a container's opening) is
// measured, its room reserved once, and then written without further checks. The first item
// that does not fit ends the writing: the result is then no text at all.
template <class Sink>
class Writer {
 public:
  using Unit = typename Sink::Unit;
  Writer(Sink& s, bool pretty, bool escape) : s_(s), pretty_(pretty), escape_(escape) {}

  bool failed() const { return failed_; }

  // Room a text takes at most, for sinks that measure items first.
  int64_t textRoom(const char16_t* t, bool escape) const {
    if constexpr (Sink::kGrowsWithin) {
      return 0;
    } else {
      return Sink::room(unitsLen(t), escape);
    }
  }
  Unit* text(Unit* p, const char16_t* t, Escape e) const {
    if constexpr (Sink::kGrowsWithin) {
      return s_.text(p, t, e);
    } else {
      return Sink::text(p, t, unitsLen(t), e);
    }
  }

  // Units an item's value needs at most: a scalar in full, a container's opening.
  int64_t valueRoom(const JsonNode* n) const {
    switch (n->kind) {
      case kJsonNull:
        return 4;
      case kJsonBool:
        return 5;
      case kJsonDouble:
      case kJsonInt64:
        return textRoom(n->numText, false);
      case kJsonString:
        return 2 + textRoom(n->text(), escape_);
      case kJsonArray:
        return 1;
      case kJsonObject:
        return 3;
      default:
        return 0;
    }
  }

  Unit* value(Unit* p, const JsonNode* n) const {
    switch (n->kind) {
      case kJsonNull:
        return put(p, "null", 4);
      case kJsonBool:
        return truthOf(n) ? put(p, "true", 4) : put(p, "false", 5);
      case kJsonDouble:
      case kJsonInt64:
        return n->numText != nullptr ? text(p, n->numText, Escape::kNone) : p;
      case kJsonString:
        return quoted(p, n->text(), escape_ ? Escape::kValue : Escape::kNone);
      case kJsonArray:
        *p++ = '[';
        return p;
      case kJsonObject:
        *p++ = '{';
        if (pretty_) {
          *p++ = 13;
          *p++ = 10;
        }
        return p;
      default:
        return p;
    }
  }

  // The closing quote has room: a sink that grows within an item leaves room for its NUL.
  Unit* quoted(Unit* p, const char16_t* t, Escape e) const {
    *p++ = '"';
    if (t != nullptr && *t != 0) {
      p = text(p, t, e);
      if (p == nullptr) return nullptr;
    }
    *p++ = '"';
    return p;
  }

  // The whole top node, or the opening of a top container.
  void top(const JsonNode* n) {
    Unit* p = s_.begin(valueRoom(n));
    finish(p != nullptr ? value(p, n) : nullptr);
  }

  // Item i of a container: the separator, for an object's member the layout and the name, then
  // the value (a container only opens). d is the depth of the items.
  void item(const JsonNode* container, int32_t i, const JsonNode* child, int32_t d) {
    const bool member = container->kind == kJsonObject;
    const int64_t room =
        3 + d + 3 + (member ? textRoom(child->key, escape_) : 0) + valueRoom(child);
    Unit* p = s_.begin(room);
    if (p == nullptr) return finish(nullptr);
    if (i > 0) {
      *p++ = ',';
      if (member && pretty_) {
        *p++ = 13;
        *p++ = 10;
      }
    }
    if (member) {
      if (pretty_) {
        for (int32_t t = 0; t < d; t++) *p++ = 9;
      }
      p = quoted(p, child->key, escape_ ? Escape::kName : Escape::kNone);
      if (p == nullptr) return finish(nullptr);
      *p++ = ':';
    }
    finish(value(p, child));
  }

  // The closing of a container reached at depth d that wrote `count` items.
  void close(const JsonNode* n, int32_t d, int32_t count) {
    Unit* p = s_.begin(3 + static_cast<int64_t>(d));
    if (p == nullptr) return finish(nullptr);
    if (n->kind == kJsonArray) {
      *p++ = ']';
    } else {
      if (pretty_ && count > 0) {
        *p++ = 13;
        *p++ = 10;
      }
      if (pretty_) {
        for (int32_t t = 0; t < d; t++) *p++ = 9;
      }
      *p++ = '}';
    }
    finish(p);
  }

 private:
  void finish(Unit* p) {
    if (p == nullptr) {
      failed_ = true;
    } else {
      s_.end(p);
    }
  }

  Sink& s_;
  bool pretty_;
  bool escape_;
  bool failed_ = false;
};

bool isContainer(const JsonNode* n) {
  return n->kind == kJsonArray || n->kind == kJsonObject;
}

// Depth-first over the tree with an explicit stack; false when any piece could not be written
// (writing stops there).
template <class Sink>
bool writeTree(const JsonNode* node, Sink& sink, plat::Handle heap, bool pretty, bool escape,
               int32_t depth) {
  Writer<Sink> w(sink, pretty, escape);
  w.top(node);
  if (w.failed()) return false;
  if (!isContainer(node)) return true;
  // next is the index of the next child to write, d the depth at which the container was reached.
  struct Frame {
    const JsonNode* node;
    void** items;  // the container's items, or its members in insertion order
    int32_t count;
    int32_t next;
    int32_t d;
  };
  auto frameOf = [](const JsonNode* n, int32_t d) {
    const PtrList* l = nullptr;
    if (n->value.ptr != nullptr) l = n->kind == kJsonArray ? n->list() : n->map()->order;
    return Frame{n, l != nullptr ? l->items : nullptr, l != nullptr ? l->count : 0, 0, d};
  };
  WalkStack<Frame, 64> stack(heap);
  if (!stack.push(frameOf(node, depth))) return false;
  while (!stack.empty()) {
    Frame& f = stack.top();
    if (f.next >= f.count) {
      const Frame done = f;
      stack.pop();
      w.close(done.node, done.d, done.count);
      if (w.failed()) return false;
      continue;
    }
    const int32_t i = f.next++;
    const auto* child = static_cast<const JsonNode*>(f.items[i]);
    if (child == nullptr) continue;
    const int32_t childDepth = f.d + 1;
    w.item(f.node, i, child, childDepth);
    if (w.failed()) return false;
    if (isContainer(child) && !stack.push(frameOf(child, childDepth))) return false;
  }
  return true;
}

}  // namespace

int64_t setTextBufferLimit(int64_t bytes) {
  const int64_t old = gBufferLimit;
  gBufferLimit = bytes;
  return old;
}

TextBuffer* bufCreate(plat::Handle heap, int32_t n) {
  if (heap == nullptr) return nullptr;
  if (n <= 0) n = 1024;
  if (n > 0x3FFFFFF0) return nullptr;
  auto* b =
      static_cast<TextBuffer*>(plat::HeapAlloc(heap, plat::kHeapZeroMemory, sizeof(TextBuffer)));
  if (b == nullptr) return nullptr;
  b->heap = heap;
  b->chars = static_cast<char16_t*>(
      plat::HeapAlloc(heap, plat::kHeapZeroMemory, 2 * static_cast<size_t>(n) + 2));
  b->capacityBytes = b->chars != nullptr ? 2 * n + 2 : 0;
  return b;
}

void bufFree(TextBuffer* buf) {
  if (buf == nullptr) return;
  plat::HeapFree(buf->heap, 0, buf->chars);
  plat::HeapFree(buf->heap, 0, buf);
}

char16_t* bufReserve(TextBuffer* buf, int32_t k) {
  if (buf == nullptr || !growFor(buf, k)) return nullptr;
  return buf->chars + buf->length;
}

bool bufAppendUnits(TextBuffer* buf, const char16_t* units, int32_t k) {
  if (buf == nullptr || k < 0 || (k > 0 && units == nullptr)) return false;
  char16_t* p = bufReserve(buf, k);
  if (p == nullptr) return false;
  if (k > 0) memcpy(p, units, 2 * static_cast<size_t>(k));
  buf->length += k;
  return true;
}

bool bufAppendText(TextBuffer* buf, const char16_t* text) {
  return bufAppendUnits(buf, text, plat::lstrlenW(text));
}

bool bufAppendChar(TextBuffer* buf, char16_t unit) {
  char16_t* p = bufReserve(buf, 2);
  if (p == nullptr) return false;
  *p = unit;
  buf->length++;
  return true;
}

int32_t escapeValueText(const char16_t* text, int32_t n, char16_t* out) {
  if (text == nullptr || out == nullptr || n <= 0) return 0;
  return static_cast<int32_t>(escapeUtf16<Escape::kValue>(text, n, out) - out);
}

int32_t escapeNameText(const char16_t* text, int32_t n, char16_t* out) {
  if (text == nullptr || out == nullptr || n <= 0) return 0;
  return static_cast<int32_t>(escapeUtf16<Escape::kName>(text, n, out) - out);
}

bool writeValue(const JsonNode* node, TextBuffer* buf, bool pretty, bool escape, int32_t depth) {
  if (node == nullptr || buf == nullptr) return node == nullptr && buf != nullptr;
  Utf16Sink sink(buf);
  return writeTree(node, sink, buf->heap, pretty, escape, depth);
}

Utf16ByteString toJsonUtf16(const JsonNode* node, bool pretty, bool escape, int32_t initialChars) {
  if (node == nullptr) return Utf16ByteString::empty();
  TextBuffer* buf = bufCreate(node->heap, initialChars);
  if (buf == nullptr) return Utf16ByteString::empty();
  const bool whole = writeValue(node, buf, pretty, escape, 0);
  Utf16ByteString r =
      whole ? Utf16ByteString::ofUnits(buf->chars, buf->length) : Utf16ByteString::empty();
  bufFree(buf);
  return r;
}

char* toJsonText(const JsonNode* node, bool pretty, bool escape, int32_t initialChars) {
  if (node == nullptr) return utf16ToGbk(nullptr);
  GbkSink sink(initialChars);
  if (!sink.ok() || !writeTree(node, sink, node->heap, pretty, escape, 0)) {
    return utf16ToGbk(nullptr);
  }
  return sink.take();
}

}  // namespace ks

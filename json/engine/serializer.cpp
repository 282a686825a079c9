#include "json/engine/serializer.h"

#include <cstring>

#include "json/engine/text.h"
#include "json/engine/walk_stack.h"

namespace {

bool growFor(TextBuffer* b, int32_t k) {
  if (k < 0) return false;
  const int64_t need = 2 * (static_cast<int64_t>(b->length) + k) + 2;
  if (b->chars != nullptr && b->capacityBytes >= need) return true;
  const int64_t size = b->chars == nullptr ? 2 * static_cast<int64_t>(k) + 2
                                           : 2 * static_cast<int64_t>(b->capacityBytes) +
                                                 2 * static_cast<int64_t>(k) + 2;
  if (size > 0x7FFFFFF0) return false;
  auto* c = static_cast<char16_t*>(
      plat::HeapAlloc(b->heap, plat::kHeapZeroMemory, static_cast<size_t>(size)));
  if (c == nullptr) return false;
  if (b->chars != nullptr) {
    memcpy(c, b->chars, static_cast<size_t>(b->capacityBytes));
    plat::HeapFree(b->heap, 0, b->chars);
  }
  b->chars = c;
  b->capacityBytes = static_cast<int32_t>(size);
  return true;
}

// Escape table for values: 0 = copied, else the letter after the backslash.
// Made from the value escapes: 8 b, 9 t, 10 n, 12 f, 13 r, '"' '"', '\\' '\\'.
struct EscapeTable {
  char16_t value[128] = {};
  char16_t name[128] = {};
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

inline int32_t escapeWith(const char16_t* table, const char16_t* text, int32_t n, char16_t* out) {
  char16_t* o = out;
  for (int32_t i = 0; i < n; i++) {
    const char16_t u = text[i];
    const char16_t e = u < 128 ? table[u] : 0;
    if (e == 0) {
      *o++ = u;
    } else {
      o[0] = u'\\';
      o[1] = e;
      o += 2;
    }
  }
  return static_cast<int32_t>(o - out);
}

inline int32_t unitsLen(const char16_t* t) {
  if (t == nullptr) return 0;
  const char16_t* p = t;
  while (*p) p++;
  return static_cast<int32_t>(p - t);
}

inline char16_t* put(char16_t* p, const char16_t* t, int32_t n) {
  memcpy(p, t, 2 * static_cast<size_t>(n));
  return p + n;
}

// The writer: each item (separator, layout, name, and a scalar or a container's opening) is
// measured, its room reserved once, and then written without further checks. An item that
// does not fit is dropped, as a failed append drops its piece.
class Writer {
 public:
  Writer(TextBuffer* b, bool pretty, bool escape) : b_(b), pretty_(pretty), escape_(escape) {}

  // Room for an item; null when the buffer cannot grow.
  char16_t* begin(int64_t k) {
    if (k > 0x3FFFFFF0) return nullptr;
    if (b_->chars != nullptr && b_->capacityBytes >= 2 * (static_cast<int64_t>(b_->length) + k) + 2)
      return b_->chars + b_->length;
    return bufReserve(b_, static_cast<int32_t>(k));
  }
  void end(char16_t* p) { b_->length = static_cast<int32_t>(p - b_->chars); }

  // Units an item's value needs at most: a scalar in full, a container's opening.
  int64_t valueRoom(const JsonNode* n) const {
    switch (n->kind) {
      case kJsonNull:
        return 4;
      case kJsonBool:
        return 5;
      case kJsonDouble:
      case kJsonInt64:
        return unitsLen(n->numText);
      case kJsonString:
        return 2 + (escape_ ? 2 : 1) * static_cast<int64_t>(unitsLen(n->text()));
      case kJsonArray:
        return 1;
      case kJsonObject:
        return 3;
      default:
        return 0;
    }
  }

  char16_t* value(char16_t* p, const JsonNode* n) const {
    switch (n->kind) {
      case kJsonNull:
        return put(p, u"null", 4);
      case kJsonBool:
        return truthOf(n) ? put(p, u"true", 4) : put(p, u"false", 5);
      case kJsonDouble:
      case kJsonInt64:
        return n->numText != nullptr ? put(p, n->numText, unitsLen(n->numText)) : p;
      case kJsonString:
        return quoted(p, n->text(), false);
      case kJsonArray:
        *p++ = u'[';
        return p;
      case kJsonObject:
        *p++ = u'{';
        if (pretty_) {
          *p++ = 13;
          *p++ = 10;
        }
        return p;
      default:
        return p;
    }
  }

  char16_t* quoted(char16_t* p, const char16_t* t, bool name) const {
    const int32_t n = unitsLen(t);
    *p++ = u'"';
    if (n > 0) {
      if (!escape_) {
        p = put(p, t, n);
      } else {
        p += name ? escapeNameText(t, n, p) : escapeValueText(t, n, p);
      }
    }
    *p++ = u'"';
    return p;
  }

  // The whole top node, or the opening of a top container.
  void top(const JsonNode* n) {
    char16_t* p = begin(valueRoom(n));
    if (p != nullptr) end(value(p, n));
  }

  // Item i of a container: the separator, for an object's member the layout and the name, then
  // the value (a container only opens). d is the depth of the items.
  void item(const JsonNode* container, int32_t i, const JsonNode* child, int32_t d) {
    const bool member = container->kind == kJsonObject;
    const int32_t keyLen = member ? unitsLen(child->key) : 0;
    const int64_t room =
        3 + d + 3 + (escape_ ? 2 : 1) * static_cast<int64_t>(keyLen) + valueRoom(child);
    char16_t* p = begin(room);
    if (p == nullptr) return;
    if (i > 0) {
      *p++ = u',';
      if (member && pretty_) {
        *p++ = 13;
        *p++ = 10;
      }
    }
    if (member) {
      if (pretty_) {
        for (int32_t t = 0; t < d; t++) *p++ = 9;
      }
      p = quoted(p, child->key, true);
      *p++ = u':';
    }
    end(value(p, child));
  }

  // The closing of a container reached at depth d that wrote `count` items.
  void close(const JsonNode* n, int32_t d, int32_t count) {
    char16_t* p = begin(3 + static_cast<int64_t>(d));
    if (p == nullptr) return;
    if (n->kind == kJsonArray) {
      *p++ = u']';
    } else {
      if (pretty_ && count > 0) {
        *p++ = 13;
        *p++ = 10;
      }
      if (pretty_) {
        for (int32_t t = 0; t < d; t++) *p++ = 9;
      }
      *p++ = u'}';
    }
    end(p);
  }

 private:
  TextBuffer* b_;
  bool pretty_;
  bool escape_;
};

bool isContainer(const JsonNode* n) {
  return n->kind == kJsonArray || n->kind == kJsonObject;
}

}  // namespace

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
  return escapeWith(kEscape.value, text, n, out);
}

int32_t escapeNameText(const char16_t* text, int32_t n, char16_t* out) {
  if (text == nullptr || out == nullptr || n <= 0) return 0;
  return escapeWith(kEscape.name, text, n, out);
}

void writeValue(const JsonNode* node, TextBuffer* buf, bool pretty, bool escape, int32_t depth) {
  if (node == nullptr || buf == nullptr) return;
  Writer w(buf, pretty, escape);
  w.top(node);
  if (!isContainer(node)) return;
  // Depth-first with an explicit stack: next is the index of the next child to write, d the
  // depth at which the container was reached.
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
  WalkStack<Frame, 64> stack(buf->heap);
  if (!stack.push(frameOf(node, depth))) {
    w.close(node, depth, 0);
    return;
  }
  while (!stack.empty()) {
    Frame& f = stack.top();
    if (f.next >= f.count) {
      const Frame done = f;
      stack.pop();
      w.close(done.node, done.d, done.count);
      continue;
    }
    const int32_t i = f.next++;
    const auto* child = static_cast<const JsonNode*>(f.items[i]);
    if (child == nullptr) continue;
    const int32_t childDepth = f.d + 1;
    w.item(f.node, i, child, childDepth);
    if (isContainer(child) && !stack.push(frameOf(child, childDepth))) {
      w.close(child, childDepth, 0);
    }
  }
}

Utf16ByteString toJsonUtf16(const JsonNode* node, bool pretty, bool escape, int32_t initialChars) {
  if (node == nullptr) return Utf16ByteString::empty();
  TextBuffer* buf = bufCreate(node->heap, initialChars);
  if (buf == nullptr) return Utf16ByteString::empty();
  writeValue(node, buf, pretty, escape, 0);
  Utf16ByteString r = Utf16ByteString::ofUnits(buf->chars, buf->length);
  bufFree(buf);
  return r;
}

char* toJsonText(const JsonNode* node, bool pretty, bool escape, int32_t initialChars) {
  if (node == nullptr) return utf16ToGbk(nullptr);
  TextBuffer* buf = bufCreate(node->heap, initialChars);
  if (buf == nullptr) return utf16ToGbk(nullptr);
  writeValue(node, buf, pretty, escape, 0);
  char* r = utf16UnitsToGbk(buf->chars, buf->length);
  bufFree(buf);
  return r;
}

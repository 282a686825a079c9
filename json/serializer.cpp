/*
 * Turns a node tree into JSON text in a growing UTF-16 buffer and gives the result as a UTF-16
 * byte string or code page 936 text. toJsonUtf16 and toJsonText create the buffer on the node's
 * heap, have writeValue fill it, copy the text out and free the buffer. writeValue walks the tree
 * with its own stack and passes the pieces to a Writer. Each piece is written in the same order:
 * reserve room, write at the end of the text, then advance length. A reservation may move the
 * text, so a reserved pointer holds only until the next one.
 */
#include "json/serializer.h"

#include <cstring>

#include "json/text.h"
#include "json/walk_stack.h"

namespace {

// Makes room for k more units and a NUL unit; sizes are in bytes. With capacity 10, length 4 and k
// = 3, need is 2 * 7 + 2 = 16, so the new block has 20 + 6 + 2 = 28 bytes. Doubling keeps the
// number of copies low when many small pieces are added.
bool growFor(TextBuffer* b, int32_t k) {
  if (k < 0) return false;
  // Computed in 64 bits, because twice the sum of two int32 values can overflow 32 bits.
  const int64_t need = 2 * (static_cast<int64_t>(b->length) + k) + 2;
  if (b->chars != nullptr && b->capacityBytes >= need) return true;
  // When bufCreate could not get the text block, chars is null and nothing has been written yet,
  // so k units and the NUL are all that is needed.
  const int64_t size = b->chars == nullptr ? 2 * static_cast<int64_t>(k) + 2
                                           : 2 * static_cast<int64_t>(b->capacityBytes) +
                                                 2 * static_cast<int64_t>(k) + 2;
  // Keeps size within int32_t, the type of capacityBytes.
  if (size > 0x7FFFFFF0) return false;
  auto* c = static_cast<char16_t*>(
      plat::HeapAlloc(b->heap, plat::kHeapZeroMemory, static_cast<size_t>(size)));
  // The old block is released only after the new one exists, so on failure the text written so far
  // is still there.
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
    // Names use the value escapes plus the slash: a/b stays a/b as a value but becomes a\/b as a
    // member name.
    for (int i = 0; i < 128; i++) name[i] = value[i];
    name[u'/'] = u'/';
  }
};
constexpr EscapeTable kEscape;

// Checks no space: out must hold 2 * n units, the case where every unit is escaped. The three
// units a"b become the four units a\"b, and 4 is returned. No NUL is written.
inline int32_t escapeWith(const char16_t* table, const char16_t* text, int32_t n, char16_t* out) {
  char16_t* o = out;
  for (int32_t i = 0; i < n; i++) {
    const char16_t u = text[i];
    // The tables have 128 entries, so larger units must skip the lookup; they are copied
    // unchanged.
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

// The writer: reserves room for each piece, then writes without further checks. A piece
// that does not fit is dropped, as a failed append drops it.
class Writer {
 public:
  Writer(TextBuffer* b, bool pretty, bool escape) : b_(b), pretty_(pretty), escape_(escape) {}

  void units(const char16_t* u, int32_t k) {
    if (k <= 0) return;
    char16_t* p = bufReserve(b_, k);
    if (p == nullptr) return;
    memcpy(p, u, 2 * static_cast<size_t>(k));
    b_->length += k;
  }
  void unit(char16_t u) {
    char16_t* p = bufReserve(b_, 2);
    if (p == nullptr) return;
    *p = u;
    b_->length++;
  }
  void tabs(int32_t d) {
    if (d <= 0) return;
    char16_t* p = bufReserve(b_, d);
    if (p == nullptr) return;
    for (int32_t i = 0; i < d; i++) p[i] = 9;
    b_->length += d;
  }
  void crlf() {
    char16_t* p = bufReserve(b_, 2);
    if (p == nullptr) return;
    p[0] = 13;
    p[1] = 10;
    b_->length += 2;
  }
  // A quoted text; escaped with the given table when escaping is on.
  void quoted(const char16_t* t, bool name) {
    const int32_t n = plat::lstrlenW(t);
    if (!escape_) {
      // Quotes and text are reserved as one piece, so this form is written whole or not at all.
      char16_t* p = bufReserve(b_, n + 2);
      if (p == nullptr) return;
      p[0] = u'"';
      if (n > 0) memcpy(p + 1, t, 2 * static_cast<size_t>(n));
      p[n + 1] = u'"';
      b_->length += n + 2;
      return;
    }
    unit(u'"');
    if (n > 0) {
      // Reserves the worst case of two units for each one, while length advances only by what the
      // escaping wrote.
      char16_t* p = bufReserve(b_, 2 * n);
      if (p != nullptr) {
        b_->length += name ? escapeNameText(t, n, p) : escapeValueText(t, n, p);
      }
    }
    unit(u'"');
  }
  // A scalar in full; for a container only its opening.
  void open(const JsonNode* node, int32_t depth) {
    switch (node->kind) {
      case kJsonNull:
        units(u"null", 4);
        break;
      case kJsonDouble:
      case kJsonInt64:
        // Numbers are copied from their stored text, not formatted again from the binary value.
        if (node->numText != nullptr) units(node->numText, plat::lstrlenW(node->numText));
        break;
      case kJsonBool:
        if (truthOf(node)) {
          units(u"true", 4);
        } else {
          units(u"false", 5);
        }
        break;
      case kJsonString:
        quoted(node->text(), false);
        break;
      case kJsonArray:
        unit(u'[');
        break;
      case kJsonObject:
        unit(u'{');
        // The line ends here even for an empty object, so close adds a line break only after
        // members. In pretty form an empty object at depth 0 is {, CR LF, }. Arrays get no line
        // breaks of their own.
        if (pretty_) crlf();
        break;
      default:
        break;
    }
    (void)depth;
  }
  // The closing of a container reached at depth d that wrote `count` members.
  void close(const JsonNode* node, int32_t d, int32_t count) {
    if (node->kind == kJsonArray) {
      unit(u']');
      return;
    }
    if (pretty_ && count > 0) crlf();
    if (pretty_ && d > 0) tabs(d);
    unit(u'}');
  }
  // Separator and name before member i of an object whose members are at depth d.
  void memberHead(const JsonNode* member, int32_t i, int32_t d) {
    // The comma belongs to the member that follows it, so none is left after the last. Members of
    // the root object are at depth 1 and get one tab.
    if (i > 0) {
      unit(u',');
      if (pretty_) crlf();
    }
    if (pretty_ && d > 0) tabs(d);
    quoted(member->key, true);
    unit(u':');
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

// n counts units, and one more is added for the NUL: 1024 gives 2050 bytes. The upper limit keeps
// 2 * n + 2 within int32_t. If only the text block fails, the buffer is still returned with
// capacity 0, and the first reservation tries again.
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
  // The text block goes first, because the heap handle and the pointer to it are read from the
  // structure freed next.
  plat::HeapFree(buf->heap, 0, buf->chars);
  plat::HeapFree(buf->heap, 0, buf);
}

// Does not change length. The caller adds the units it really wrote; until then, another call
// returns the same position in the text.
char16_t* bufReserve(TextBuffer* buf, int32_t k) {
  if (buf == nullptr || !growFor(buf, k)) return nullptr;
  return buf->chars + buf->length;
}

bool bufAppendUnits(TextBuffer* buf, const char16_t* units, int32_t k) {
  // A null units pointer is accepted when k is 0, since nothing is copied then.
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
  w.open(node, depth);
  if (!isContainer(node)) return;
  // Depth-first with an explicit stack: next is the index of the next child to write, d the
  // depth at which the container was reached.
  struct Frame {
    const JsonNode* node;
    int32_t next;
    int32_t d;
  };
  // The explicit stack keeps deeply nested documents from using up the call stack. Its memory
  // comes from the buffer's heap.
  WalkStack<Frame, 64> stack(buf->heap);
  if (!stack.push({node, 0, depth})) {
    // Without a frame the children cannot be visited, so the container is closed at once and its
    // brackets stay paired. The push in the loop is handled the same way.
    w.close(node, depth, 0);
    return;
  }
  // For [1,{"a":2}], the array is opened and pushed, then 1 is written. At index 1 come the comma
  // and {, and the object is pushed. Its turn writes "a":2, then it is popped and closed with },
  // and the array, now at index 2, ends with ].
  while (!stack.empty()) {
    Frame& f = stack.top();
    const JsonNode* n = f.node;
    const int32_t i = f.next;
    if (i >= childCount(n)) {
      // The depth is copied before the pop, because f refers to the frame being removed.
      const int32_t d = f.d;
      stack.pop();
      w.close(n, d, i);
      continue;
    }
    // The index is advanced before a child can be pushed: the parent then resumes at its next
    // child, and f is not needed after a push that could move the frames.
    f.next++;
    const JsonNode* child = childAt(n, i);
    const int32_t childDepth = f.d + 1;
    if (child == nullptr) continue;
    if (n->kind == kJsonArray) {
      if (i > 0) w.unit(u',');
    } else {
      w.memberHead(child, i, childDepth);
    }
    w.open(child, childDepth);
    if (isContainer(child) && !stack.push({child, 0, childDepth})) {
      w.close(child, childDepth, 0);
    }
  }
}

Utf16ByteString toJsonUtf16(const JsonNode* node, bool pretty, bool escape, int32_t initialChars) {
  if (node == nullptr) return Utf16ByteString::empty();
  TextBuffer* buf = bufCreate(node->heap, initialChars);
  if (buf == nullptr) return Utf16ByteString::empty();
  writeValue(node, buf, pretty, escape, 0);
  // The text is taken by its length and must be copied here, as the next line frees the buffer.
  Utf16ByteString r = Utf16ByteString::ofUnits(buf->chars, buf->length);
  bufFree(buf);
  return r;
}

char* toJsonText(const JsonNode* node, bool pretty, bool escape, int32_t initialChars) {
  if (node == nullptr) return utf16ToGbk(nullptr);
  TextBuffer* buf = bufCreate(node->heap, initialChars);
  if (buf == nullptr) return utf16ToGbk(nullptr);
  writeValue(node, buf, pretty, escape, 0);
  // The conversion makes a separate text, which the caller keeps after the UTF-16 buffer is freed.
  char* r = utf16UnitsToGbk(buf->chars, buf->length);
  bufFree(buf);
  return r;
}

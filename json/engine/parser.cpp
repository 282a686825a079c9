// The tree builder: takes the value tokens and member names the scanner (scanner.h) reads and
// makes the nodes, with the open containers on a heap stack.
#include "json/engine/parser.h"

#include <cstring>

#include "json/engine/member_map.h"
#include "json/engine/node_block.h"
#include "json/engine/node_records.h"
#include "json/engine/number.h"
#include "json/engine/scanner.h"
#include "json/engine/text.h"

namespace ks {

namespace {

// What an open container expects next.
enum class Expect : int32_t { kName, kValue, kAfterChild };

constexpr int32_t kInitialStack = 1024;

// The most text units a node block holds (newNodeBlock): a bare value, made with the plain
// constructors, fails beyond it as the same value does inside a container.
constexpr int32_t kBlockUnitsMax = 0x0FFFFFFF;

struct Entry {
  JsonNode* node;
  Expect state;
};

// The node kind a scalar token of that class makes: its own value.
JsonKind nodeKindOf(TokenClass cls) {
  return static_cast<JsonKind>(cls);
}

// What a value's units read as, found once: a String's text, or a scalar's class, value and
// written text.
struct ValueRead {
  bool string = false;
  TokenClass cls = TokenClass::kNone;  // a scalar's class
  const char16_t* text = nullptr;      // a String's units inside its quotes, a number's units
  int32_t n = 0;
  double d = 0;
  int64_t i = 0;
  bool truth = false;
};

class Parser {
 public:
  Parser(JsonNode* target, const char16_t* s, int32_t len, uint32_t options)
      : target_(target), heap_(target->heap), s_(s), len_(len), options_(options), scan_(s, len) {}
  ~Parser() {
    plat::HeapFree(heap_, 0, stack_);
    plat::HeapFree(heap_, 0, tok_);
    freeNode(bare_);
  }

  bool init() {
    stack_ = static_cast<Entry*>(plat::HeapAlloc(heap_, 0, sizeof(Entry) * kInitialStack));
    if (stack_ == nullptr) return false;
    cap_ = kInitialStack;
    // The token buffer grows on demand up to the text's length (one token never exceeds it).
    return reserveToken(len_ < 1024 ? len_ + 2 : 1024);
  }

  ParseStatus run(int32_t* errorPos);

 private:
  ParseStatus fail(ParseStatus status, int32_t where) {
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

  bool push(JsonNode* node, Expect state) {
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
    if (count_ > 0) stack_[count_ - 1].state = Expect::kAfterChild;
  }

  // Copies n units at g into the token, NUL-terminated, decoding escapes when there are any;
  // returns the token's length, -1 when the buffer cannot grow.
  int32_t loadToken(int32_t g, int32_t n, bool escapes) {
    if (!reserveToken(n + 1)) return -1;
    memcpy(tok_, s_ + g, 2 * static_cast<size_t>(n));
    tok_[n] = 0;
    return escapes ? unescapeText(tok_, options_ & kParseDecodeUnicode) : n;
  }

  ParseStatus openContainer(bool object, int32_t pos, const Name* name);
  ParseStatus scanArray(int32_t& pos);
  ParseStatus scanObject(int32_t& pos);
  ParseStatus scanBare();
  bool readValue(int32_t g, int32_t n, bool escapes, const Token* scanned, ValueRead* v,
                 ParseStatus* status);
  NodeBlock blockValue(const Token& t, int32_t keyUnits, ParseStatus* status);
  JsonNode* bareValue(bool escapes, ParseStatus* status);
  ParseStatus putNamed(JsonNode* object, NodeBlock child, const Name& name);

  JsonNode* target_;
  plat::Handle heap_;
  const char16_t* s_;
  int32_t len_;
  uint32_t options_;
  Scanner scan_;
  Entry* stack_ = nullptr;
  int32_t cap_ = 0;
  int32_t count_ = 0;
  char16_t* tok_ = nullptr;
  int32_t tokCap_ = 0;
  int32_t errPos_ = 0;
  // A bare value outside any container: the whole text read as one scalar. Reading it again
  // at a later unit gives the same value, so it is made once, at the first, and the target
  // takes it at the end unless a container opened on the target since.
  bool bareRead_ = false;
  ParseStatus bareStatus_ = kParseOk;
  JsonNode* bare_ = nullptr;
  bool barePending_ = false;
};

ParseStatus Parser::run(int32_t* errorPos) {
  ParseStatus status = kParseOk;
  for (int32_t pos = 0; pos <= len_; pos++) {
    pos = scan_.skipLayout(pos);
    if (pos >= len_) continue;
    const char16_t c = s_[pos];
    if (c == u'{' || c == u'[') {
      status = openContainer(c == u'{', pos, nullptr);
    } else if (count_ == 0) {
      status = scanBare();
    } else if (stack_[count_ - 1].node->kind == kJsonArray) {
      status = scanArray(pos);
    } else {
      status = scanObject(pos);
    }
    if (status != kParseOk) break;
  }
  if (status == kParseOk && count_ > 0) status = fail(kParseUnclosed, len_ + 1);
  if (status == kParseOk && barePending_) {
    // The target becomes the bare value: cleared, then the node's kind, value and numText.
    clearContent(target_);
    target_->kind = bare_->kind;
    target_->value = bare_->value;
    target_->numText = bare_->numText;
    plat::HeapFree(bare_->heap, 0, bare_);
    bare_ = nullptr;
  }
  if (status != kParseOk) {
    clearContent(target_);
  } else {
    errPos_ = 0;
  }
  if (errorPos != nullptr) *errorPos = errPos_;
  return status;
}

ParseStatus Parser::putNamed(JsonNode* object, NodeBlock child, const Name& name) {
  const int32_t units = name.start + name.n > len_ ? len_ - name.start : name.n;
  const char16_t* text = s_ + name.start;
  int32_t n = units;
  if (name.escapes) {
    n = loadToken(name.start, units, true);
    if (n < 0) return kParseNoMemory;
    text = tok_;
  }
  return putMemberKeyed(object, text, n, child.node, child.keyRoom, units) ? kParseOk
                                                                           : kParseNoMemory;
}

// A container opening at pos: on the target (no container open yet), as an item of the array
// on top, or as the value of the member named `name` of the object on top.
ParseStatus Parser::openContainer(bool object, int32_t pos, const Name* name) {
  const int32_t kind = object ? kJsonObject : kJsonArray;
  const Expect first = object ? Expect::kName : Expect::kValue;
  if (count_ == 0) {
    if (barePending_ || target_->kind != kind) {
      barePending_ = false;
      if (object) {
        makeObject(target_, 0);
      } else {
        makeArray(target_, 0);
      }
    }
    if (!push(target_, first)) return fail(kParseNoMemory, pos);
    return kParseOk;
  }
  Entry& top = stack_[count_ - 1];
  if (top.state != Expect::kValue) return fail(kParseBadStructure, pos);
  JsonNode* parent = top.node;
  if (parent->kind == kJsonArray) {
    JsonNode* c = newNodeBlock(target_, kind, nullptr, 0, 0).node;
    if (c == nullptr) return fail(kParseNoMemory, pos);
    if (!appendItem(parent, c)) {
      freeNode(c);
      return fail(kParseNoMemory, pos);
    }
    if (!push(c, first)) return fail(kParseNoMemory, pos);
    return kParseOk;
  }
  if (name == nullptr || name->n <= 0) return fail(kParseBadStructure, pos);
  const NodeBlock c = newNodeBlock(target_, kind, nullptr, 0, name->n);
  if (c.node == nullptr) return fail(kParseNoMemory, pos);
  if (putNamed(parent, c, *name) != kParseOk) {
    freeNode(c.node);
    return fail(kParseNoMemory, pos);
  }
  if (!push(c.node, first)) return fail(kParseNoMemory, pos);
  return kParseOk;
}

// An item of the array on top of the stack, from pos.
ParseStatus Parser::scanArray(int32_t& pos) {
  Entry& e = stack_[count_ - 1];
  JsonNode* array = e.node;
  if (e.state == Expect::kAfterChild) {
    e.state = Expect::kValue;
    if (s_[pos] == u',') return kParseOk;
  }
  if (e.state != Expect::kValue) return fail(kParseBadValue, pos);
  Token t;
  const Stop stop = scan_.value(pos, u']', t);
  if (stop == Stop::kOpen) {
    if (t.n == 0) return openContainer(s_[pos] == u'{', pos, nullptr);
    return fail(kParseBadValue, t.g);
  }
  if (stop == Stop::kClose) {
    popTop();
    if (t.n == 0) return kParseOk;  // otherwise the item belongs to the popped array
  }
  if (t.q != 0) return fail(kParseOpenQuote, t.g);
  if (t.n == 0) return kParseOk;
  ParseStatus status;
  JsonNode* node = blockValue(t, 0, &status).node;
  if (node == nullptr) return fail(status, t.g);
  if (!appendItem(array, node)) {
    freeNode(node);
    return fail(kParseNoMemory, t.g);
  }
  return kParseOk;
}

// A member of the object on top of the stack, from pos: a name, a colon and a value.
ParseStatus Parser::scanObject(int32_t& pos) {
  Entry& e = stack_[count_ - 1];
  JsonNode* object = e.node;
  if (e.state == Expect::kAfterChild) {
    e.state = Expect::kName;
    if (s_[pos] == u',') return kParseOk;
  }
  if (e.state != Expect::kName) return fail(kParseBadStructure, pos);
  Name name;
  bool popped = false;
  Token t;
  switch (scan_.name(pos, name)) {
    case Stop::kBad:
      return fail(kParseBadStructure, pos);
    case Stop::kColon: {
      if (name.n == 0) return fail(kParseBadStructure, pos);
      pos++;
      e.state = Expect::kValue;
      // The value, after the colon.
      const Stop stop = scan_.value(pos, u'}', t);
      if (stop == Stop::kOpen) {
        if (t.n == 0) return openContainer(s_[pos] == u'{', pos, &name);
        return fail(kParseBadValue, t.g);
      }
      if (stop == Stop::kClose) {
        popTop();
        popped = true;  // the member belongs to the popped object
      }
      name.q = t.q;
      break;
    }
    case Stop::kOpen:
      return openContainer(s_[pos] == u'{', pos, &name);
    case Stop::kClose:
      popTop();
      if (name.n == 0) return kParseOk;
      popped = true;
      break;
    default:  // a comma or the end of the text
      break;
  }
  if (name.n == 0 && t.n > 0) return fail(kParseBadStructure, name.start);
  if (name.n > 0 && t.n == 0) return fail(kParseBadValue, t.g);
  if (name.q != 0) return fail(kParseOpenQuote, name.n > 0 ? name.start : t.g);
  if (!popped) e.state = Expect::kName;
  ParseStatus status;
  const NodeBlock node = blockValue(t, name.n, &status);
  if (node.node == nullptr) return fail(status, t.g);
  if (putNamed(object, node, name) != kParseOk) {
    freeNode(node.node);
    return fail(kParseNoMemory, t.g);
  }
  return kParseOk;
}

// The n units at g (clamped to the text) read as a value, escapes decoded when there are any;
// false with *status set when they are none or memory runs out. scanned: what the scanner saw
// of them, or null (the bare value).
// Inlined into both makers, so the read's parts stay in registers.
[[gnu::always_inline]] inline bool Parser::readValue(int32_t g, int32_t n, bool escapes,
                                                     const Token* scanned, ValueRead* v,
                                                     ParseStatus* status) {
  if (n > len_ - g) n = len_ - g;
  const char16_t* t = s_ + g;
  const char16_t first = n > 0 ? t[0] : 0;
  *status = kParseBadValue;
  if (first == u'"' || first == u'\'') {
    if (n < 2 || t[n - 1] != first) return false;
    int32_t m = n;
    if (escapes) {
      m = loadToken(g, n, true);
      if (m < 0) {
        *status = kParseNoMemory;
        return false;
      }
      t = tok_;
    }
    if (m < 2) return false;
    v->string = true;
    v->text = t + 1;
    v->n = m - 2;
    return true;
  }
  TokenClass cls = TokenClass::kNone;
  if (scanned == nullptr || !scan_.classifyPlain(*scanned, &cls)) {
    if (loadToken(g, n, false) < 0) {
      *status = kParseNoMemory;
      return false;
    }
    cls = classifyUnits(tok_, n);
  }
  if (cls == TokenClass::kNone) return false;
  v->cls = cls;
  v->text = t;
  v->n = n;
  v->truth = t[0] == u't';
  // A number is converted once, here, from its written units; _wtoi64 beyond the short plain
  // form reads a NUL-terminated copy.
  const PlainNumber* read = scanned != nullptr && scanned->plain && scanned->number.end == g + n &&
                                    scanned->number.readable
                                ? &scanned->number
                                : nullptr;
  if (cls == TokenClass::kDouble) {
    if (read == nullptr || !read->toDouble(&v->d)) {
      if (!readDecimalUnits(t, n, heap_, &v->d)) {
        *status = kParseNoMemory;
        return false;
      }
    }
  } else if (cls == TokenClass::kInt64) {
    if (read != nullptr && read->shortInt) {
      v->i = read->shortValue();
    } else if (read != nullptr || !shortInteger(t, n, &v->i)) {
      // (When the scanner read the whole token, it found no short integer there.)
      if (loadToken(g, n, false) < 0) {
        *status = kParseNoMemory;
        return false;
      }
      v->i = plat::wtoi64(tok_);
    }
  }
  return true;
}

// An item's or member's value: one block holding the node, its text and room for a name of
// keyUnits units; none with *status set.
NodeBlock Parser::blockValue(const Token& t, int32_t keyUnits, ParseStatus* status) {
  NodeBlock b{nullptr, nullptr};
  ValueRead v;
  if (!readValue(t.g, t.n, t.escapes, &t, &v, status)) return b;
  if (v.string) {
    b = newNodeBlock(target_, kJsonString, v.text, v.n, keyUnits);
  } else {
    const char16_t* text = v.cls == TokenClass::kNull   ? nullptr
                           : v.cls == TokenClass::kBool ? (v.truth ? u"true" : u"false")
                                                        : v.text;
    const int32_t tn = v.cls == TokenClass::kNull   ? 0
                       : v.cls == TokenClass::kBool ? (v.truth ? 4 : 5)
                                                    : v.n;
    b = newNodeBlock(target_, nodeKindOf(v.cls), text, tn, keyUnits);
    if (b.node != nullptr) {
      if (v.cls == TokenClass::kDouble) b.node->setDouble(v.d);
      if (v.cls == TokenClass::kInt64) b.node->setInt64(v.i);
      if (v.cls == TokenClass::kBool) b.node->value.halves[0] = v.truth ? 1 : 0;
    }
  }
  if (b.node == nullptr) *status = kParseNoMemory;
  return b;
}

// The whole text as one value, made with the plain constructors (its parts are handed over to
// the target); null with *status set.
JsonNode* Parser::bareValue(bool escapes, ParseStatus* status) {
  ValueRead v;
  if (!readValue(0, len_, escapes, nullptr, &v, status)) return nullptr;
  JsonNode* node = nullptr;
  if (v.n <= kBlockUnitsMax) {
    if (v.string) {
      node = newString(target_, v.text, v.n);
    } else {
      switch (v.cls) {
        case TokenClass::kNull:
          node = newNull(target_);
          break;
        case TokenClass::kDouble:
          node = newDoubleUnits(target_, v.d, v.text, v.n);
          break;
        case TokenClass::kInt64:
          node = newInt64Units(target_, v.i, v.text, v.n);
          break;
        default:
          node = newBool(target_, v.truth);
          break;
      }
    }
  }
  // A node without the text it was given would read as another value.
  const bool textLost =
      node != nullptr && (v.string ? v.n > 0 && node->text() == nullptr
                                   : node->kind != kJsonNull && node->numText == nullptr);
  if (textLost) {
    freeNode(node);
    node = nullptr;
  }
  if (node == nullptr) *status = kParseNoMemory;
  return node;
}

ParseStatus Parser::scanBare() {
  if (options_ & kParseIgnoreOutside) return kParseOk;
  if (!bareRead_) {
    bareRead_ = true;
    bool escapes = false;
    for (int32_t i = 0; i < len_ && !escapes; i++) escapes = s_[i] == u'\\';
    bare_ = bareValue(escapes, &bareStatus_);
    if (bare_ != nullptr) bareStatus_ = kParseOk;
  }
  if (bareStatus_ != kParseOk) return fail(bareStatus_, 0);
  barePending_ = true;
  return kParseOk;
}

}  // namespace

ParseStatus parseInto(JsonNode* target, Utf16ByteView text, uint32_t options, int32_t* errorPos) {
  if (errorPos != nullptr) *errorPos = 0;
  if (target == nullptr || text.bytes == nullptr || text.size <= 0) return kParseNoText;
  const int32_t len = textUnits(text);
  Parser p(target, reinterpret_cast<const char16_t*>(text.bytes), len, options);
  if (!p.init()) {
    if (errorPos != nullptr) *errorPos = 0;
    return kParseNoMemory;
  }
  clearContent(target);
  return p.run(errorPos);
}

}  // namespace ks

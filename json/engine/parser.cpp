// The tree builder: takes the value tokens and member names the scanner (scanner.h) reads and
// makes the nodes, with the open containers on a heap stack.
#include "json/engine/parser.h"

#include <cstring>

#include "json/engine/node_block.h"
#include "json/engine/node_records.h"
#include "json/engine/number.h"
#include "json/engine/scanner.h"
#include "json/engine/text.h"

namespace ks {

namespace {

// What an open container expects next.
enum class Expect : int32_t { Name, Value, AfterChild };

constexpr int32_t kInitialStack = 1024;

// The most text units a node block holds (newNodeBlock): a bare value, made with the plain
// constructors, fails beyond it as the same value does inside a container.
constexpr int32_t kBlockUnitsMax = 0x0FFFFFFF;

struct Entry {
  JsonNode* node;
  Expect state;
};

int32_t kindOf(TokenClass cls) {
  switch (cls) {
    case TokenClass::Null:
      return kJsonNull;
    case TokenClass::Double:
      return kJsonDouble;
    case TokenClass::Int64:
      return kJsonInt64;
    default:
      return kJsonBool;
  }
}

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
    if (count_ > 0) stack_[count_ - 1].state = Expect::AfterChild;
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
  NodeBlock makeValue(int32_t g, int32_t n, bool escapes, const Token* scanned, ParseStatus* status,
                      int32_t keyUnits, bool inBlock);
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
  ParseStatus bareStatus_ = ParseOk;
  JsonNode* bare_ = nullptr;
  bool barePending_ = false;
};

ParseStatus Parser::run(int32_t* errorPos) {
  ParseStatus status = ParseOk;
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
    if (status != ParseOk) break;
  }
  if (status == ParseOk && count_ > 0) status = fail(ParseUnclosed, len_ + 1);
  if (status == ParseOk && barePending_) {
    // The target becomes the bare value: cleared, then the node's kind, value and numText.
    clearContent(target_);
    target_->kind = bare_->kind;
    target_->value = bare_->value;
    target_->numText = bare_->numText;
    plat::HeapFree(bare_->heap, 0, bare_);
    bare_ = nullptr;
  }
  if (status != ParseOk) {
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
    if (n < 0) return ParseNoMemory;
    text = tok_;
  }
  return putMemberKeyed(object, text, n, child.node, child.keyRoom, units) ? ParseOk
                                                                           : ParseNoMemory;
}

// A container opening at pos: on the target (no container open yet), as an item of the array
// on top, or as the value of the member named `name` of the object on top.
ParseStatus Parser::openContainer(bool object, int32_t pos, const Name* name) {
  const int32_t kind = object ? kJsonObject : kJsonArray;
  const Expect first = object ? Expect::Name : Expect::Value;
  if (count_ == 0) {
    if (barePending_ || target_->kind != kind) {
      barePending_ = false;
      if (object) {
        makeObject(target_, 0);
      } else {
        makeArray(target_, 0);
      }
    }
    if (!push(target_, first)) return fail(ParseNoMemory, pos);
    return ParseOk;
  }
  Entry& top = stack_[count_ - 1];
  if (top.state != Expect::Value) return fail(ParseBadStructure, pos);
  JsonNode* parent = top.node;
  if (parent->kind == kJsonArray) {
    JsonNode* c = newNodeBlock(target_, kind, nullptr, 0, 0).node;
    if (c == nullptr) return fail(ParseNoMemory, pos);
    if (!appendItem(parent, c)) {
      freeNode(c);
      return fail(ParseNoMemory, pos);
    }
    if (!push(c, first)) return fail(ParseNoMemory, pos);
    return ParseOk;
  }
  if (name == nullptr || name->n <= 0) return fail(ParseBadStructure, pos);
  const NodeBlock c = newNodeBlock(target_, kind, nullptr, 0, name->n);
  if (c.node == nullptr) return fail(ParseNoMemory, pos);
  if (putNamed(parent, c, *name) != ParseOk) {
    freeNode(c.node);
    return fail(ParseNoMemory, pos);
  }
  if (!push(c.node, first)) return fail(ParseNoMemory, pos);
  return ParseOk;
}

// An item of the array on top of the stack, from pos.
ParseStatus Parser::scanArray(int32_t& pos) {
  Entry& e = stack_[count_ - 1];
  JsonNode* array = e.node;
  if (e.state == Expect::AfterChild) {
    e.state = Expect::Value;
    if (s_[pos] == u',') return ParseOk;
  }
  if (e.state != Expect::Value) return fail(ParseBadValue, pos);
  Token t;
  const Stop stop = scan_.value(pos, u']', t);
  if (stop == Stop::Open) {
    if (t.n == 0) return openContainer(s_[pos] == u'{', pos, nullptr);
    return fail(ParseBadValue, t.g);
  }
  if (stop == Stop::Close) {
    popTop();
    if (t.n == 0) return ParseOk;  // otherwise the item belongs to the popped array
  }
  if (t.q != 0) return fail(ParseOpenQuote, t.g);
  if (t.n == 0) return ParseOk;
  ParseStatus status;
  JsonNode* node = makeValue(t.g, t.n, t.escapes, &t, &status, 0, true).node;
  if (node == nullptr) return fail(status, t.g);
  if (!appendItem(array, node)) {
    freeNode(node);
    return fail(ParseNoMemory, t.g);
  }
  return ParseOk;
}

// A member of the object on top of the stack, from pos: a name, a colon and a value.
ParseStatus Parser::scanObject(int32_t& pos) {
  Entry& e = stack_[count_ - 1];
  JsonNode* object = e.node;
  if (e.state == Expect::AfterChild) {
    e.state = Expect::Name;
    if (s_[pos] == u',') return ParseOk;
  }
  if (e.state != Expect::Name) return fail(ParseBadStructure, pos);
  Name name;
  bool popped = false;
  Token t;
  switch (scan_.name(pos, name)) {
    case Stop::Bad:
      return fail(ParseBadStructure, pos);
    case Stop::Colon: {
      if (name.n == 0) return fail(ParseBadStructure, pos);
      pos++;
      e.state = Expect::Value;
      // The value, after the colon.
      const Stop stop = scan_.value(pos, u'}', t);
      if (stop == Stop::Open) {
        if (t.n == 0) return openContainer(s_[pos] == u'{', pos, &name);
        return fail(ParseBadValue, t.g);
      }
      if (stop == Stop::Close) {
        popTop();
        popped = true;  // the member belongs to the popped object
      }
      name.q = t.q;
      break;
    }
    case Stop::Open:
      return openContainer(s_[pos] == u'{', pos, &name);
    case Stop::Close:
      popTop();
      if (name.n == 0) return ParseOk;
      popped = true;
      break;
    default:  // a comma or the end of the text
      break;
  }
  if (name.n == 0 && t.n > 0) return fail(ParseBadStructure, name.start);
  if (name.n > 0 && t.n == 0) return fail(ParseBadValue, t.g);
  if (name.q != 0) return fail(ParseOpenQuote, name.n > 0 ? name.start : t.g);
  if (!popped) e.state = Expect::Name;
  ParseStatus status;
  const NodeBlock node = makeValue(t.g, t.n, t.escapes, &t, &status, name.n, true);
  if (node.node == nullptr) return fail(status, t.g);
  if (putNamed(object, node, name) != ParseOk) {
    freeNode(node.node);
    return fail(ParseNoMemory, t.g);
  }
  return ParseOk;
}

// The node for the n units at g (clamped to the text), or none with *status set. scanned: what
// the scanner saw of them, or null (the bare value). inBlock: one block holding the node, its
// text and room for a name of keyUnits units; otherwise the plain constructors (the bare value
// hands its parts over to the target).
NodeBlock Parser::makeValue(int32_t g, int32_t n, bool escapes, const Token* scanned,
                            ParseStatus* status, int32_t keyUnits, bool inBlock) {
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
    } else if (h <= kBlockUnitsMax) {
      b.node = newString(target_, t + 1, h);
      if (b.node != nullptr && h > 0 && b.node->text() == nullptr) {
        freeNode(b.node);
        b.node = nullptr;
      }
    }
    if (b.node == nullptr) *status = ParseNoMemory;
    return b;
  }
  TokenClass cls = TokenClass::None;
  if (scanned == nullptr || !scan_.classifyPlain(*scanned, &cls)) {
    if (loadToken(g, n, false) < 0) {
      *status = ParseNoMemory;
      return none;
    }
    cls = classifyUnits(tok_, n);
  }
  if (cls == TokenClass::None) return none;
  // A number is converted once, here, from its written units; _wtoi64 beyond the short plain
  // form reads a NUL-terminated copy.
  double d = 0;
  int64_t i = 0;
  const PlainNumber* read = scanned != nullptr && scanned->plain && scanned->number.end == g + n &&
                                    scanned->number.readable
                                ? &scanned->number
                                : nullptr;
  if (cls == TokenClass::Double) {
    if (read != nullptr && (read->digits == 0 || decimalToDouble(read->digits, read->exp10, &d))) {
      if (read->negative) d = -d;
    } else {
      d = ks::readDecimalUnits(t, n);
    }
  }
  if (cls == TokenClass::Int64 && read != nullptr && read->shortInt) {
    i = read->negative ? -static_cast<int64_t>(read->digits) : static_cast<int64_t>(read->digits);
  } else if (cls == TokenClass::Int64 && !shortInteger(t, n, &i)) {
    if (loadToken(g, n, false) < 0) {
      *status = ParseNoMemory;
      return none;
    }
    i = plat::wtoi64(tok_);
  }
  const bool truth = t[0] == u't';
  NodeBlock b{nullptr, nullptr};
  if (inBlock) {
    const char16_t* text = cls == TokenClass::Null   ? nullptr
                           : cls == TokenClass::Bool ? (truth ? u"true" : u"false")
                                                     : t;
    const int32_t tn = cls == TokenClass::Null ? 0 : cls == TokenClass::Bool ? (truth ? 4 : 5) : n;
    b = newNodeBlock(target_, kindOf(cls), text, tn, keyUnits);
    if (b.node != nullptr) {
      if (cls == TokenClass::Double) b.node->setDouble(d);
      if (cls == TokenClass::Int64) b.node->setInt64(i);
      if (cls == TokenClass::Bool) b.node->value.halves[0] = truth ? 1 : 0;
    }
  } else if (n <= kBlockUnitsMax) {
    switch (cls) {
      case TokenClass::Null:
        b.node = newNull(target_);
        break;
      case TokenClass::Double:
        b.node = newDoubleUnits(target_, d, t, n);
        break;
      case TokenClass::Int64:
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

ParseStatus Parser::scanBare() {
  if (options_ & kParseIgnoreOutside) return ParseOk;
  if (!bareRead_) {
    bareRead_ = true;
    bool escapes = false;
    for (int32_t i = 0; i < len_ && !escapes; i++) escapes = s_[i] == u'\\';
    bare_ = makeValue(0, len_, escapes, nullptr, &bareStatus_, 0, false).node;
    if (bare_ != nullptr) bareStatus_ = ParseOk;
  }
  if (bareStatus_ != ParseOk) return fail(bareStatus_, 0);
  barePending_ = true;
  return ParseOk;
}

}  // namespace

ParseStatus parseInto(JsonNode* target, Utf16ByteView text, uint32_t options, int32_t* errorPos) {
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

}  // namespace ks

// Reading a JSON text in UTF-8: ks::Utf8Json parses a text (a host function's answer from
// ks::callHost, say) into a document of its own, and ks::Utf8JsonValue reads a value of it —
// texts, numbers and kinds by path, member names, a member by its name — with every path,
// name and text in UTF-8 and every result owned. A thin edge over JsonDocument and JsonNodeRef
// (json/document.h, json/node_ref.h): what they do is what happens here.
//
// Ownership: the parsed tree belongs to the Utf8Json and to every value taken from it, copies
// included; it is freed when the last of them goes, so a value never outlives its tree. Nothing
// here changes the tree, so copies share it. The JSON heap must be running: the plug-in's load
// starts it and its unload stops it, freeing every tree, so keep neither kind in a static.
// Thread behaviour: one document and its values belong to one thread at a time.
//
// Texts: the reader goes through the documents' UTF-16 forms, so a character GBK lacks (an
// emoji) is kept, unlike the host texts of author/utf8.h. Bytes that are not valid UTF-8 read as
// U+FFFD, and so does a lone surrogate a \u escape gives. A text ends at its first NUL.
//
//   const ks::Utf8Json answer(ks::callHost(&ks::HostApi::取框架QQ));
//   if (!answer.ok()) return;                                    // empty or not JSON
//   for (const std::string& name : answer.memberNames("QQlist"))
//     use(name, answer.member("QQlist", name).text(u8"收发信息"));
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "author/utf8.h"
#include "base/json_types.h"

namespace ks {

class JsonNodeRef;

// One value of a parsed document, or no value (made so, moved from, or a member that is not
// there). Paths are the documents' (a.b[2].c: '.' before a member name, [n] an index into an
// array or, by insertion order, an object; "\." "\[" "\]" "\\" escape); the empty path is the
// value itself. A path that leads nowhere, and a value without one, read as JsonNodeRef's
// readers say: the empty text, 0, false, kJsonNoKind, no names.
class Utf8JsonValue {
 public:
  Utf8JsonValue() = default;

  // False for no value.
  bool hasValue() const;
  JsonKind kind(Utf8View path = {}) const;
  // A string's text; a number's or a boolean's written form as it was read; "" for null, an
  // object or an array.
  Utf8Text text(Utf8View path = {}) const;
  // As JsonNodeRef::GetDouble (a string is read as a decimal number) and GetInt64 (a double
  // is truncated toward zero).
  double number(Utf8View path = {}) const;
  int64_t integer(Utf8View path = {}) const;
  bool boolean(Utf8View path = {}) const;
  // The members or items of an object or array.
  int32_t count(Utf8View path = {}) const;
  // An object's member names in insertion order; empty for anything else.
  std::vector<std::string> memberNames(Utf8View path = {}) const;
  // The member called name of the object at path: found by its name, so a name holding '.',
  // '[' or non-ASCII characters needs no escaping. No value when there is none.
  Utf8JsonValue member(Utf8View path, Utf8View name) const;

 protected:
  explicit Utf8JsonValue(std::shared_ptr<JsonNodeRef> node);

  // Null for a default-made or moved-from value; shares the ownership of the document.
  std::shared_ptr<JsonNodeRef> node_;
};

// A parsed JSON text; as a value, its root.
class Utf8Json : public Utf8JsonValue {
 public:
  // No text parsed: status() is kParseNoText.
  Utf8Json() = default;
  // Parses text as JsonDocument::ParseUtf16 does (\u escapes decoded). The empty text has no
  // bytes: kParseNoText, not the empty object ParseText makes of "". On failure the root is
  // what the parse left of it and status() says why.
  explicit Utf8Json(Utf8View text);

  // Whether the text parsed.
  bool ok() const { return status() == kParseOk; }
  // The parse's status: kParseOk, or what went wrong (base/json_types.h; kParseNoMemory also
  // when the JSON heap is not running); kParseNoText for a default-made or moved-from one.
  ParseStatus status() const;

 private:
  ParseStatus status_ = kParseNoText;
};

}  // namespace ks

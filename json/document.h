// JsonDocument: a JsonNodeRef that owns the tree under its node (the root). The load
// methods give it a root; Release and destruction free the tree. Locking and argument forms
// are those of JsonNodeRef (json/node_ref.h). Typical use, on one thread:
//   JsonDocument doc;
//   doc.ParseText(answer);                       // code page 936 JSON text
//   JsonTextArray names;
//   int32_t n = doc.GetMemberNames("QQlist", &names);
//   HeapText t(doc.GetText(path));               // caller frees every text it gets
#pragma once

#include "json/node_ref.h"

namespace ks {

class JsonDocument : public JsonNodeRef {
 public:
  // A document without a value.
  JsonDocument();
  // The copy routine: a second document on the same tree (explicit, since releasing either
  // frees the tree: empty all but one with SetNodeHandle(0) before they are destroyed).
  explicit JsonDocument(const JsonDocument& o);
  JsonDocument& operator=(const JsonDocument&) = delete;
  // The destroy routine of a document: Release, then the lock is deleted when still set up.
  ~JsonDocument();

  // A new empty root object replaces the old tree (freed); when text is given (not null) it is
  // parsed into the new root. options omitted: 1. *status gets the ParseStatus
  // (base/json_types.h: kParseOk, or what went wrong), written only when a text was parsed or
  // the root could not be made (kParseNoMemory, the old tree then stays); *errorPos the
  // position. True exactly when the status ends up kParseOk (an omitted status counts as
  // kParseOk).
  bool LoadText(const char* text = nullptr, JsonOpt<int32_t> options = {},
                int32_t* status = nullptr, int32_t* errorPos = nullptr);
  bool LoadUtf16(JsonOpt<Utf16ByteView> bytes = {}, JsonOpt<int32_t> options = {},
                 int32_t* status = nullptr, int32_t* errorPos = nullptr);
  // Parses into the existing root (a new root is made only when there is none). On failure
  // the root is left empty with the kind the parse gave it. True when the status is kParseOk.
  bool ParseText(const char* text, JsonOpt<int32_t> options = {}, int32_t* status = nullptr,
                 int32_t* errorPos = nullptr);
  bool ParseUtf16(Utf16ByteView bytes, JsonOpt<int32_t> options = {}, int32_t* status = nullptr,
                  int32_t* errorPos = nullptr);
  // With a root: frees the tree under the lock (set up first when it is not), the document
  // has no value, and the lock is deleted. Without a root nothing changes: the lock stays as
  // it was, set up or not.
  void Release();

 private:
  bool load(const Utf16ByteView* bytes, JsonOpt<int32_t> options, int32_t* status,
            int32_t* errorPos);
  bool parse(Utf16ByteView bytes, JsonOpt<int32_t> options, int32_t* status, int32_t* errorPos);
};

// The documents' process-wide part, the JSON engine's private heap. The load-time set-up (or
// a program that uses documents on its own) starts it before any document gets a tree; a
// second start does nothing. The unload clean-up stops it, freeing every tree still in it:
// no document may be used afterwards, and loading one fails until the next start.
void startJsonDocuments();
void stopJsonDocuments();

}  // namespace ks

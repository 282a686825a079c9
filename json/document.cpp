// JsonDocument: loading text into its own tree, releasing the tree, destroying the document.
#include "json/document.h"

#include "json/document_lock.h"
#include "json/document_table.h"
#include "json/engine/json_heap.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/text.h"

namespace ks {

namespace {

constexpr int32_t kNoStatus = kParseOk;

// Writes the caller's out-variables; the result is whether the status variable holds kParseOk.
bool report(int32_t* status, int32_t* errorPos, int32_t st, int32_t pos) {
  if (status != nullptr) *status = st;
  if (errorPos != nullptr) *errorPos = pos;
  return st == kParseOk;
}

}  // namespace

JsonDocument::JsonDocument() : JsonNodeRef(kJsonDocumentMethods) {}

JsonDocument::JsonDocument(const JsonDocument& o) : JsonNodeRef(kJsonDocumentMethods, o) {}

JsonDocument::~JsonDocument() {
  Release();
}

void JsonDocument::Release() {
  // Without a tree there is nothing to free: a lock that is not set up is not set up for it.
  if (node_ == nullptr && lockSetUp_ != 1) return;
  bool freed = false;
  {
    JsonLockGuard g(this);
    if (node_ != nullptr && lockSetUp_ == 1) {
      freeNode(node_);
      node_ = nullptr;
      freed = true;
    }
  }
  if (freed) DeleteLock();
}

// Under the lock: a new root replaces the old tree, then bytes (when given) is parsed into it.
bool JsonDocument::load(const Utf16ByteView* bytes, JsonOpt<int32_t> options, int32_t* status,
                        int32_t* errorPos) {
  JsonNode* root = newRoot();
  if (root == nullptr) {
    if (status != nullptr) *status = kParseNoMemory;
    return false;
  }
  JsonNode* old = node_;
  SetNodeHandle(static_cast<int32_t>(reinterpret_cast<uintptr_t>(root)));
  freeNode(old);
  if (bytes == nullptr) return (status ? *status : kNoStatus) == kParseOk;
  int32_t pos = 0;
  const int32_t st =
      parseInto(root, *bytes, static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)), &pos);
  return report(status, errorPos, st, pos);
}

// Under the lock: parses into the existing root, made first when there is none.
bool JsonDocument::parse(Utf16ByteView bytes, JsonOpt<int32_t> options, int32_t* status,
                         int32_t* errorPos) {
  if (node_ == nullptr) {
    JsonNode* root = newRoot();
    if (root == nullptr) return report(status, errorPos, kParseNoMemory, 0);
    SetNodeHandle(static_cast<int32_t>(reinterpret_cast<uintptr_t>(root)));
  }
  int32_t pos = 0;
  const int32_t st =
      parseInto(node_, bytes, static_cast<uint32_t>(options.value_or(kParseDecodeUnicode)), &pos);
  return report(status, errorPos, st, pos);
}

bool JsonDocument::LoadText(const char* text, JsonOpt<int32_t> options, int32_t* status,
                            int32_t* errorPos) {
  JsonLockGuard g(this);
  if (text == nullptr) return load(nullptr, options, status, errorPos);
  Utf16ByteString bytes = gbkToUtf16(text);
  const Utf16ByteView v = bytes.view();
  return load(&v, options, status, errorPos);
}

bool JsonDocument::LoadUtf16(JsonOpt<Utf16ByteView> bytes, JsonOpt<int32_t> options,
                             int32_t* status, int32_t* errorPos) {
  JsonLockGuard g(this);
  return load(bytes ? &*bytes : nullptr, options, status, errorPos);
}

bool JsonDocument::ParseText(const char* text, JsonOpt<int32_t> options, int32_t* status,
                             int32_t* errorPos) {
  JsonLockGuard g(this);
  Utf16ByteString bytes = gbkToUtf16(text);
  return parse(bytes.view(), options, status, errorPos);
}

bool JsonDocument::ParseUtf16(Utf16ByteView bytes, JsonOpt<int32_t> options, int32_t* status,
                              int32_t* errorPos) {
  JsonLockGuard g(this);
  return parse(bytes, options, status, errorPos);
}

void startJsonDocuments() {
  createJsonHeap();
}

void stopJsonDocuments() {
  destroyJsonHeap();
}

}  // namespace ks

// parsePath and the read, existence and write walks on arbitrary path texts (the input's bytes
// as little-endian units) over a fixed tree. Segments must be well formed, walks must agree,
// and a write walk must leave a consistent tree. Write walks with indexes above 10000 are
// skipped: they would only fill memory with Null items.
#include <cstdint>

#include "fuzz/invariants.h"
#include "json/engine/json_heap.h"
#include "json/engine/parser.h"
#include "json/engine/path.h"
#include "json/engine/serializer.h"

namespace ks {

namespace {
const char16_t kTree[] =
    u"{\"a\":{\"x\":1,\"y\":[2,{\"z\":null}]},\"b\":[10,[20,21],\"s\"],\"a.b\":true,"
    u"\"c\\\\d\":{\"\\u0000\":0},\"e[0]\":\"t\",\"0\":[],\"n\":null,\"\\u4E2D\":{\"k\":-1.5}}";
}

int fuzzOneInput(const uint8_t* data, size_t size) {
  createJsonHeap();
  const Utf16ByteView path(data, static_cast<int32_t>(size));
  PtrList* segs = parsePath(JsonHeap, path);
  bool bigIndex = false;
  bool appends = false;  // a negative index: the write walk appends where a read finds nothing
  const int32_t segCount = segs != nullptr ? segs->count : 0;
  if (segs != nullptr) {
    for (int32_t i = 0; i < segs->count; i++) {
      const auto* s = static_cast<const PathSegment*>(segs->items[i]);
      FUZZ_CHECK(s->segKind == kSegMember || s->segKind == kSegIndex);
      if (s->segKind == kSegMember)
        FUZZ_CHECK(s->name != nullptr && s->name[0] != 0 && s->index == 0);
      if (s->segKind == kSegIndex) FUZZ_CHECK(s->name == nullptr);
      if (s->segKind == kSegIndex && s->index > 10000) bigIndex = true;
      if (s->segKind == kSegIndex && s->index < 0) appends = true;
    }
  }
  freePath(segs);

  JsonNode* root = newRoot();
  FUZZ_CHECK(parseInto(root, Utf16ByteView(kTree, sizeof kTree), 1, nullptr) == kParseOk);
  JsonNode* found = resolveForRead(root, path);
  const bool exists = pathExists(root, path);
  // Only a path without text is absent by itself; a path of separators alone ("]", "..")
  // has no steps, finds the start node and exists.
  FUZZ_CHECK(exists == (found != nullptr && textUnits(path) > 0));
  FUZZ_CHECK(segCount > 0 || found == root);
  if (!bigIndex) {
    JsonNode* made = resolveForWrite(root, path);
    FUZZ_CHECK(made != nullptr);
    checkTree(root);
    // The node the write walk made or found is where the read walk now leads.
    if (!appends) {
      FUZZ_CHECK(resolveForRead(root, path) == made);
      FUZZ_CHECK(pathExists(root, path) == (textUnits(path) > 0));
    }
    // The whole tree is written: its text closes the outer container right before the NUL
    // unit. (It does not read back: the tree holds a member whose name is empty.)
    Utf16ByteString s = toJsonUtf16(root, true, true, 0);
    const int32_t units = s.size() / 2;
    const char16_t open = root->kind == kJsonObject ? u'{' : u'[';
    FUZZ_CHECK(units >= 3 && s.units()[0] == open && s.units()[units - 2] == open + 2 &&
               s.units()[units - 1] == 0);
  }
  freeNode(root);
  return 0;
}

}  // namespace ks

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ks::fuzzOneInput(data, size);
}

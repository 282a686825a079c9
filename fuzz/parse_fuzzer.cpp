// parseInto on arbitrary UTF-16 text (the input's bytes as little-endian units), with each of
// the four option sets. Every result must leave a consistent tree; an accepted clean tree must
// write a text that reads back and writes the same once normalised; copies and sorts keep the
// invariants; nothing may leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/invariants.h"
#include "json/engine/json_heap.h"
#include "json/engine/parser.h"
#include "json/engine/serializer.h"
#include "json/engine/sort.h"

namespace ks {

namespace {

std::vector<char16_t> written(const JsonNode* n, bool pretty) {
  Utf16ByteString s = toJsonUtf16(n, pretty, true, 0);
  return std::vector<char16_t>(s.units(), s.units() + s.length());
}

void checkRoundTrip(const JsonNode* root, bool pretty) {
  std::vector<char16_t> once = written(root, pretty);
  once.push_back(0);
  JsonNode* back = newRoot();
  FUZZ_CHECK(parseInto(back, Utf16ByteView(once.data(), 2 * static_cast<int32_t>(once.size())), 1,
                       nullptr) == kParseOk);
  checkTree(back);
  std::vector<char16_t> twice = written(back, pretty);
  twice.push_back(0);
  JsonNode* again = newRoot();
  FUZZ_CHECK(parseInto(again, Utf16ByteView(twice.data(), 2 * static_cast<int32_t>(twice.size())),
                       1, nullptr) == kParseOk);
  std::vector<char16_t> thrice = written(again, pretty);
  thrice.push_back(0);
  FUZZ_CHECK(thrice == twice);
  freeNode(again);
  freeNode(back);
}

}  // namespace

int fuzzOneInput(const uint8_t* data, size_t size) {
  createJsonHeap();
  for (uint32_t options = 0; options < 4; options++) {
    JsonNode* root = newRoot();
    int32_t pos = -1;
    const int32_t status =
        parseInto(root, Utf16ByteView(data, static_cast<int32_t>(size)), options, &pos);
    FUZZ_CHECK(status == kParseOk || (status <= kParseNoText && status >= kParseOpenQuote));
    FUZZ_CHECK(status != kParseOk || pos == 0);
    FUZZ_CHECK(pos >= 0 && pos <= static_cast<int32_t>(size / 2) + 6);
    checkTree(root);
    if (status != kParseOk && status != kParseNoText) FUZZ_CHECK(childCount(root) == 0);
    if (options == 1) checkGbkWrite(root);
    if (status == kParseOk) {
      if ((root->kind == kJsonObject || root->kind == kJsonArray) && cleanTree(root)) {
        checkRoundTrip(root, false);
        checkRoundTrip(root, true);
      }
      JsonNode* copy = deepCopy(root);
      FUZZ_CHECK(copy != nullptr);
      checkTree(copy);
      sortByKey(copy, options & 1, options & 2);
      checkTree(copy);
      freeNode(copy);
    }
    freeNode(root);
  }
  return 0;
}

}  // namespace ks

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ks::fuzzOneInput(data, size);
}

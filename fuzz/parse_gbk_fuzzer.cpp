// The documents' code page 936 road: arbitrary bytes as a code page 936 text, converted and
// parsed with the default option; the tree must be consistent and write back as code page 936.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text.h"
#include "fuzz/invariants.h"
#include "json/engine/json_heap.h"
#include "json/engine/parser.h"
#include "json/engine/serializer.h"

namespace ks {

int fuzzOneInput(const uint8_t* data, size_t size) {
  createJsonHeap();
  std::string text(reinterpret_cast<const char*>(data), size);  // ends at its first NUL
  Utf16ByteString u = gbkToUtf16(text.c_str());
  FUZZ_CHECK(u.size() >= 2 && u.size() % 2 == 0 && u.units()[u.size() / 2 - 1] == 0);
  FUZZ_CHECK(u.length() <= static_cast<int32_t>(strlen(text.c_str())));
  JsonNode* root = newRoot();
  int32_t pos = 0;
  const int32_t status = parseInto(root, u.view(), kParseDecodeUnicode, &pos);
  FUZZ_CHECK(status == kParseOk || (status <= kParseNoText && status >= kParseOpenQuote));
  checkTree(root);
  checkGbkWrite(root);
  // Back to code page 936: the same bytes as the platform's own conversion.
  char* back = utf16ToGbk(u.units());
  FUZZ_CHECK(strcmp(back, platformGbk(u.units(), u.length()).c_str()) == 0);
  textFree(back);
  freeNode(root);
  return 0;
}

}  // namespace ks

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ks::fuzzOneInput(data, size);
}

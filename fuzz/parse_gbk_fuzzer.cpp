// The documents' code page 936 road: arbitrary bytes as a code page 936 text, converted and
// parsed with the default option; the tree must be consistent and write back as code page 936.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/invariants.h"
#include "base/text.h"
#include "json/engine/json_heap.h"
#include "json/engine/parser.h"
#include "json/engine/serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  createJsonHeap();
  std::string text(reinterpret_cast<const char*>(data), size);  // ends at its first NUL
  Utf16ByteString u = gbkToUtf16(text.c_str());
  FUZZ_CHECK(u.size() >= 2 && u.size() % 2 == 0 && u.units()[u.size() / 2 - 1] == 0);
  FUZZ_CHECK(u.length() <= static_cast<int32_t>(strlen(text.c_str())));
  // The same units as the platform's own conversion.
  {
    const int len = static_cast<int>(strlen(text.c_str())) + 1;
    std::vector<char16_t> platform(static_cast<size_t>(len));
    const int n = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, text.c_str(), len,
                                            platform.data(), len);
    FUZZ_CHECK(n > 0 && u.size() == 2 * n &&
               memcmp(u.bytes(), platform.data(), static_cast<size_t>(u.size())) == 0);
  }
  JsonNode* root = newRoot();
  int32_t pos = 0;
  const int32_t status = parseInto(root, u.view(), kParseDecodeUnicode, &pos);
  FUZZ_CHECK(status == ParseOk || (status <= -2 && status >= -7));
  checkTree(root);
  checkGbkWrite(root);
  char* gbk = toJsonText(root, false, true, 0);
  FUZZ_CHECK(gbk != nullptr);
  textFree(gbk);
  char* back = utf16ToGbk(u.units());
  FUZZ_CHECK(back != nullptr);
  textFree(back);
  freeNode(root);
  return 0;
}

#include "api/host_api.h"

#include <cstring>
#include <new>

#include "api/host_call.h"
#include "platform/platform.h"

HostApi::HostApi() : methods_(kHostApiMethods) {}

HostApi::HostApi(const HostApi& o)
    : methods_(kHostApiMethods),
      pluginKey_(textCopy(o.pluginKey())),
      apiTable_(textCopy(o.apiTable())) {}

HostApi::~HostApi() {
  textFree(pluginKey_);
  textFree(apiTable_);
}

void HostApi::SetKeyAndTable(const char* key, const char* table) {
  // Copied before the old texts go, so the object's own texts may be passed in again.
  char* k = textCopy(key);
  char* t = textCopy(table);
  textFree(pluginKey_);
  pluginKey_ = k;
  textFree(apiTable_);
  apiTable_ = t;
}

namespace {

// GBK lead bytes take the next byte with them.
inline bool isLeadByte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}

// "#引号" (GBK) in a marker stands for a double quote.
constexpr char kQuoteWord[] = "#\xD2\xFD\xBA\xC5";

HeapText markerText(const char* marker) {
  TextBuilder b;
  const char* m = marker ? marker : "";
  const size_t wordLen = sizeof kQuoteWord - 1;
  while (*m) {
    if (strncmp(m, kQuoteWord, wordLen) == 0) {
      b.append('"');
      m += wordLen;
    } else {
      b.append(*m++);
    }
  }
  return HeapText(b.take());
}

// Position of the first match of needle in hay[from, len) that starts on a character,
// stepping from `from` by GBK characters; -1 when there is none. An empty needle matches at
// once.
ptrdiff_t findByChars(const char* hay, size_t len, size_t from, std::string_view needle) {
  if (needle.empty()) return from <= len ? static_cast<ptrdiff_t>(from) : -1;
  const auto* h = reinterpret_cast<const unsigned char*>(hay);
  const auto first = static_cast<unsigned char>(needle[0]);
  const size_t n = needle.size();
  if (len < n) return -1;
  const size_t last = len - n;  // the last position a match can start at
  size_t p = from;
  while (p <= last) {
    unsigned char c = h[p];
    if (c == first && memcmp(hay + p, needle.data(), n) == 0) return static_cast<ptrdiff_t>(p);
    p += (isLeadByte(c) && p + 1 < len) ? 2 : 1;
  }
  return -1;
}

}  // namespace

HeapText TextBetween(const char* source, const char* startMarker, const char* endMarker) {
  HeapText start = markerText(startMarker);
  HeapText end = markerText(endMarker);
  const char* src = source ? source : "";
  size_t len = strlen(src);
  ptrdiff_t a = findByChars(src, len, 0, start.view());
  if (a < 0) return HeapText(textCopy(""));
  size_t valueStart = static_cast<size_t>(a) + start.size();
  ptrdiff_t b = findByChars(src, len, valueStart, end.view());
  if (b < 0) return HeapText(textCopy(""));
  return HeapText(textCopyN(src + valueStart, static_cast<size_t>(b) - valueStart));
}

int32_t HostApi::LookupAddress(const char* name) const {
  TextBuilder key;
  key.append('"').append(name).append("\":");
  HeapText k(key.take());
  HeapText value = TextBetween(apiTable(), k.get(), ",");
  if (value.empty()) value = TextBetween(apiTable(), k.get(), "}");
  return textToInt32(value.get());
}

// ---- the call ---------------------------------------------------------------------------

namespace hostcall {

uint64_t callHostWords(const HostApi& api, const char* name, uint32_t* words,
                       const uint8_t* scratch, int count, HostInvoker invoke) {
  int32_t address = api.LookupAddress(name);
  if (address == 0 || count < 1 || count > kMaxWords) return 0;
  words[0] = addressWord(api.pluginKey());
  // Scratch variables, zeroed before the call; whatever the host writes there is dropped.
  uint64_t values[kMaxWords] = {};
  void* pointers[kMaxWords] = {};
  void* records[kMaxWords] = {};
  for (int k = 1; k < count; k++) {
    switch (scratch[k]) {
      case kScratchValue:
        words[k] = addressWord(&values[k]);
        break;
      case kScratchPointer:
        words[k] = addressWord(&pointers[k]);
        break;
      case kScratchRecord:
        records[k] = heapAllocZero(kScratchRecordSize);
        words[k] = addressWord(records[k]);
        break;
      default:
        break;
    }
  }
  uint64_t answer = invoke(static_cast<uint32_t>(address), words);
  for (int k = 1; k < count; k++) {
    heapFree(pointers[k]);
    heapFree(records[k]);
  }
  return answer;
}

HeapText callHostText(const HostApi& api, const char* name, uint32_t* words, const uint8_t* scratch,
                      int count, HostInvoker invoke) {
  uint64_t answer = callHostWords(api, name, words, scratch, count, invoke);
  // The host's text stays the host's: copied at once, never freed here.
  const char* text =
      reinterpret_cast<const char*>(static_cast<uintptr_t>(static_cast<uint32_t>(answer)));
  return HeapText(textCopy(text));
}

}  // namespace hostcall

// ---- the single object ----------------------------------------------------------------

namespace {
HostApi* gHostApi = nullptr;
}

void createHostApi() {
  if (gHostApi != nullptr) return;
  gHostApi = new (heapAllocZero(sizeof(HostApi))) HostApi();
}

void destroyHostApi() {
  if (gHostApi == nullptr) return;
  gHostApi->~HostApi();
  heapFree(gHostApi);
  gHostApi = nullptr;
}

HostApi& hostApi() {
  if (gHostApi == nullptr) createHostApi();
  return *gHostApi;
}

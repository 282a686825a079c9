/*
 * Keeps the plug-in key and the API table text, finds host functions in that table by name and
 * calls them. A call starts with prepared stack words: the address is looked up in the table text,
 * the key goes into the first word, scratch variables fill the places of null by-address
 * arguments, and the invoker makes the call. SetKeyAndTable has to run first, because with an
 * empty table no address is found and nothing is called. The single object is built in zeroed heap
 * storage and is created on demand.
 */
#include "api/host_api.h"

#include <cstring>
#include <new>

#include "api/host_call.h"
#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "platform/platform.h"

namespace ks {

HostApi::HostApi() : methods_(kHostApiMethods) {}

// The texts are read through the accessors, so a field that is null in the source is copied as an
// empty text. The method table is shared, not copied.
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

// "#引号" in a marker stands for a double quote.
constexpr auto& kQuoteWord = KS_GBK("#引号");

// Replaces each quote word in the marker by one double quote and copies everything else byte by
// byte; a null marker gives an empty text.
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

}  // namespace

HeapText TextBetween(const char* source, const char* startMarker, const char* endMarker) {
  HeapText start = markerText(startMarker);
  HeapText end = markerText(endMarker);
  // Both markers are looked for at character starts only, stepping by GBK characters.
  const std::string_view src(source ? source : "");
  size_t a = ks::gbkFind(src, start.view());
  if (a == std::string_view::npos) return HeapText(textCopy(""));
  size_t valueStart = a + start.size();
  // The search for the end marker begins after the start marker, so an end marker that also occurs
  // inside the start marker is not matched there.
  size_t b = ks::gbkFind(src, end.view(), valueStart);
  if (b == std::string_view::npos) return HeapText(textCopy(""));
  return HeapText(textCopyN(src.data() + valueStart, b - valueStart));
}

// The table is searched as text, not parsed as JSON. With {"a":12,"b":34} the key "a": gives 12 up
// to the comma. For "b": no comma follows, so the first search is empty and the second, up to the
// brace, gives 34.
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

// The words and the scratch array run in parallel, with index 0 reserved for the key; that is why
// both loops start at 1. A count outside 1..kMaxWords returns 0 without a call, as the local
// arrays have kMaxWords entries.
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
        // A record is too large for the local arrays, so it comes from the heap and is freed after
        // the call.
        records[k] = heapAllocZero(kScratchRecordSize);
        words[k] = addressWord(records[k]);
        break;
      default:
        break;
    }
  }
  uint64_t answer = invoke(static_cast<uint32_t>(address), words);
  for (int k = 1; k < count; k++) {
    // This frees what the host stored in the scratch variable, not the variable itself, so such a
    // block must be on the process heap.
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
  // The object is constructed inside storage from heapAllocZero, so destroyHostApi has to run the
  // destructor by hand and then call heapFree; delete would not match.
  gHostApi = new (heapAllocZero(sizeof(HostApi))) HostApi();
}

void destroyHostApi() {
  if (gHostApi == nullptr) return;
  gHostApi->~HostApi();
  heapFree(gHostApi);
  // Clearing the pointer lets a later hostApi() build a new object, which starts with no key and
  // no table.
  gHostApi = nullptr;
}

HostApi& hostApi() {
  if (gHostApi == nullptr) createHostApi();
  return *gHostApi;
}

}  // namespace ks

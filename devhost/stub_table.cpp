#include "devhost/stub_table.h"

#include <array>
#include <cstring>

#include "host/byte_block.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {
namespace {

constexpr int kCounts = StubTable::kMaxWords + 1;

int poolSize(int words) {
  return words <= StubTable::kSmallCounts ? StubTable::kPoolSmall : StubTable::kPoolLarge;
}

// The registry: which stub, if any, owns pool entry (words, id).
std::mutex gRegistryMutex;
// Indexed by word count, then slot; null means free. Rows above kSmallCounts use only their first
// kPoolLarge slots.
RecordingStub* gRegistry[kCounts][StubTable::kPoolSmall];

uint64_t dispatchEntry(int words, int id, const uint32_t* w) {
  // Only the lookup is done under the lock. Its mutex is not recursive, so an action that adds a
  // stub or calls another one would deadlock if dispatch ran inside.
  RecordingStub* s;
  {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    s = gRegistry[words][id];
  }
  return s ? s->dispatch(w) : 0;
}

// The pool's functions: entry<N, Id> takes N stack words (popped on return, stdcall).
template <int N>
struct Words {
  // Passed by value, the struct puts exactly N words on the stack, and stdcall makes the callee
  // pop them: N = 3 pops 12 bytes. A wrong count would leave the caller's stack pointer off.
  uint32_t w[N];
};

template <int N, int Id>
uint64_t KS_STDCALL entry(Words<N> w) {
  return dispatchEntry(N, Id, w.w);
}

// Separate from entry because standard C++ has no arrays of length 0.
template <int Id>
uint64_t KS_STDCALL entry0() {
  return dispatchEntry(0, Id, nullptr);
}

// Keeps the low 32 bits, so the result is a usable address only where pointers have 32 bits.
uint32_t addressOf(const void* f) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f));
}

template <int N, int... Id>
const uint32_t* rowOf(std::integer_sequence<int, Id...>) {
  static const uint32_t row[] = {addressOf(reinterpret_cast<const void*>(&entry<N, Id>))...};
  return row;
}
template <int... Id>
const uint32_t* row0(std::integer_sequence<int, Id...>) {
  static const uint32_t row[] = {addressOf(reinterpret_cast<const void*>(&entry0<Id>))...};
  return row;
}

// The row lengths must agree with poolSize, which bounds the index add() uses: N = 20 gives 96
// entries, N = 21 gives 8.
template <int N>
const uint32_t* rowFor() {
  if constexpr (N == 0) {
    return row0(std::make_integer_sequence<int, StubTable::kPoolSmall>{});
  } else if constexpr (N <= StubTable::kSmallCounts) {
    return rowOf<N>(std::make_integer_sequence<int, StubTable::kPoolSmall>{});
  } else {
    return rowOf<N>(std::make_integer_sequence<int, StubTable::kPoolLarge>{});
  }
}

template <int... N>
std::array<const uint32_t* (*)(), kCounts> makeRows(std::integer_sequence<int, N...>) {
  return {&rowFor<N>...};
}
const std::array<const uint32_t* (*)(), kCounts> kRows =
    makeRows(std::make_integer_sequence<int, kCounts>{});

void* heapBytes(size_t n) {
  void* p = plat::HeapAlloc(plat::GetProcessHeap(), plat::kHeapZeroMemory, n);
  if (p == nullptr) std::abort();
  return p;
}

// The variable must hold null or a block of the process heap, because its old value is freed
// unseen. Callers build the new block first, so storeText may be given the very text being
// replaced.
void replacePointer(uint32_t variable, void* p) {
  void** v = reinterpret_cast<void**>(static_cast<uintptr_t>(variable));
  plat::HeapFree(plat::GetProcessHeap(), 0, *v);
  *v = p;
}

// The API table's text, {"NAME":VALUE,...}, each value written as it is given.
std::string tableJson(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string t = "{";
  for (const auto& [name, value] : entries) {
    if (t.size() > 1) t += ',';
    t += '"' + name + "\":" + value;
  }
  return t + "}";
}

}  // namespace

std::string apiTableText(const std::vector<std::pair<std::string, uint32_t>>& entries) {
  std::vector<std::pair<std::string, std::string>> texts;
  for (const auto& [name, address] : entries) texts.emplace_back(name, std::to_string(address));
  return tableJson(texts);
}

void RecordingStub::answer(uint64_t value) {
  std::lock_guard<std::mutex> lock(mutex_);
  answer_ = value;
  answerText_.reset();
}

// Replacing the text frees the previous one, so a pointer the plug-in got from an earlier call is
// valid only until the next answer() or answerText().
void RecordingStub::answerText(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  answerText_ = std::make_unique<std::string>(std::move(text));
  answer_ = addressOf(answerText_->c_str());
}

void RecordingStub::captureTexts(std::vector<int> wordIndices) {
  std::lock_guard<std::mutex> lock(mutex_);
  textWords_ = std::move(wordIndices);
}

void RecordingStub::onCall(std::function<void(const uint32_t*)> action) {
  onCallAdmitting([action = std::move(action)](const uint32_t* words) {
    if (action) action(words);
    return true;
  });
}

void RecordingStub::onCallAdmitting(std::function<bool(const uint32_t*)> action) {
  std::lock_guard<std::mutex> lock(mutex_);
  action_ = std::move(action);
}

std::vector<RecordedCall> RecordingStub::calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

int RecordingStub::callCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(calls_.size());
}

void RecordingStub::clearCalls() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
}

uint64_t RecordingStub::dispatch(const uint32_t* words) {
  std::function<bool(const uint32_t*)> action;
  uint64_t answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    RecordedCall c;
    c.name = name_;
    c.words.assign(words, words + words_);
    for (int k : textWords_)
      if (k >= 0 && k < words_) c.texts[k] = rawTextAt(words[k]);
    calls_.push_back(std::move(c));
    action = action_;
    answer = answer_;
  }
  if (action && !action(words)) return 0;
  return answer;
}

StubTable::~StubTable() {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  for (RecordingStub* s : stubs_) {
    // Clearing the slot before the delete makes a later call through this address answer 0, and
    // lets another table take the slot.
    gRegistry[s->words_][s->id_] = nullptr;
    delete s;
  }
}

RecordingStub* StubTable::add(std::string name, int words) {
  if (words < 0 || words > kMaxWords) return nullptr;
  // Held from the search to the registration, so two threads cannot claim the same slot.
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  for (int id = 0; id < poolSize(words); id++) {
    if (gRegistry[words][id] != nullptr) continue;
    auto* s =
        new RecordingStub(std::move(name), words, id, kRows[static_cast<size_t>(words)]()[id]);
    gRegistry[words][id] = s;
    stubs_.push_back(s);
    return s;
  }
  return nullptr;
}

void StubTable::addRaw(std::string name, std::string addressText) {
  raw_.emplace_back(std::move(name), std::move(addressText));
}

std::string StubTable::tableText() const {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const RecordingStub* s : stubs_)
    entries.emplace_back(s->name(), std::to_string(s->address()));
  entries.insert(entries.end(), raw_.begin(), raw_.end());
  return tableJson(entries);
}

RecordingStub* StubTable::find(const std::string& name) const {
  for (RecordingStub* s : stubs_)
    if (s->name() == name) return s;
  return nullptr;
}

void storeText(uint32_t variable, const char* text) {
  size_t n = strlen(text ? text : "");
  char* t = static_cast<char*>(heapBytes(n + 1));
  // The terminator needs no write, since heapBytes returns zeroed memory; a null text is stored as
  // an empty one.
  if (n) memcpy(t, text, n);
  replacePointer(variable, t);
}

void storeBlock(uint32_t variable, const void* data, size_t n) {
  replacePointer(variable, ByteBlock::create(data, n));
}

void storeInt64(uint32_t variable, int64_t v) {
  // memcpy makes no demand on the variable's alignment.
  memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(variable)), &v, 8);
}

void storeInt32(uint32_t variable, int32_t v) {
  memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(variable)), &v, 4);
}

std::string rawTextAt(uint32_t word) {
  const char* s = reinterpret_cast<const char*>(static_cast<uintptr_t>(word));
  return s ? std::string(s) : std::string();
}

}  // namespace devhost

}  // namespace ks

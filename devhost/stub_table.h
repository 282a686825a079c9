// Building blocks of the development host: the API table text handed to the plug-in, and
// recording stubs that stand in for host functions. A stub is a stdcall function taking a
// fixed number of 32-bit stack words (0…40); it records the words it received (and, when
// asked, the texts some of them point to), may act on by-address arguments, and answers a
// configured 32- or 64-bit value or a text that stays owned by the stub. Stubs are taken
// from a fixed pool per word count and returned when their StubTable is destroyed. Calls
// may come from any thread; configure a stub before the plug-in can call it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "devhost/recorded_call.h"

namespace ks {

namespace devhost {

// {"name":address,...}: names as given (GBK bytes), addresses in unsigned decimal, in order.
std::string apiTableText(const std::vector<std::pair<std::string, uint32_t>>& entries);

class RecordingStub {
 public:
  // The number of 32-bit words the function takes (the plug-in key included).
  int wordCount() const { return words_; }
  // The function's address, as it goes into the API table.
  uint32_t address() const { return address_; }
  const std::string& name() const { return name_; }

  // The answer: a 32- or 64-bit value (EDX:EAX), or a text owned by the stub (null: 0).
  void answer(uint64_t value);
  void answerText(std::string text);
  void answerNullText() { answer(0); }

  // Word indices (0 is the plug-in key) whose texts are copied during each call (a null
  // pointer is kept as "").
  void captureTexts(std::vector<int> wordIndices);
  // Runs during each call after the words were recorded, before the answer: may read or
  // write through by-address arguments (see the store helpers below).
  void onCall(std::function<void(const uint32_t* words)> action);
  // The same (it replaces the other), the action also admitting the call: false makes this
  // call answer 0, as a function the table lacks would (the configured answer stays for the
  // next calls).
  void onCallAdmitting(std::function<bool(const uint32_t* words)> action);

  // The calls received: the name is the stub's, the texts the captured words' bytes.
  std::vector<RecordedCall> calls() const;
  int callCount() const;
  void clearCalls();

  // The pool's dispatcher; not for callers.
  uint64_t dispatch(const uint32_t* words);

 private:
  friend class StubTable;
  RecordingStub(std::string name, int words, int id, uint32_t address)
      : name_(std::move(name)), words_(words), id_(id), address_(address) {}

  std::string name_;
  int words_;
  int id_;
  uint32_t address_;
  mutable std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  std::vector<int> textWords_;
  std::function<bool(const uint32_t*)> action_;  // false: the call answers 0
  uint64_t answer_ = 0;
  std::unique_ptr<std::string> answerText_;
};

// A set of named stubs and the API table text that lists them.
class StubTable {
 public:
  StubTable() = default;
  StubTable(const StubTable&) = delete;
  StubTable& operator=(const StubTable&) = delete;
  ~StubTable();

  // A new stub for the host function name taking `words` stack words. Null when the count
  // is outside 0…kMaxWords or the pool for that count is used up (pool sizes: kPoolSmall
  // stubs for counts up to kSmallCounts, kPoolLarge above).
  RecordingStub* add(std::string name, int words);
  // An extra table entry with any address (a function that must never be called, a bad
  // address text...): written as given after the stubs' entries.
  void addRaw(std::string name, std::string addressText);
  // The API table text of all stubs (and raw entries), in the order they were added.
  std::string tableText() const;
  RecordingStub* find(const std::string& name) const;

  static constexpr int kMaxWords = 40;
  static constexpr int kSmallCounts = 20;
  static constexpr int kPoolSmall = 96;
  static constexpr int kPoolLarge = 8;

 private:
  std::vector<RecordingStub*> stubs_;
  std::vector<std::pair<std::string, std::string>> raw_;
};

// Helpers for stub actions. Each takes a by-address argument word (the variable's address).
// Texts and blocks stored into the plug-in's variables come from the process default heap;
// what the variable held before is freed there, as the host does when it replaces a value.
void storeText(uint32_t variable, const char* text);
void storeBlock(uint32_t variable, const void* data, size_t n);  // a byte block (1, n, bytes)
void storeInt64(uint32_t variable, int64_t v);
void storeInt32(uint32_t variable, int32_t v);
// The bytes of the text a word points to, as they are ("" for null).
std::string rawTextAt(uint32_t word);

}  // namespace devhost

}  // namespace ks

// HostApi: the plug-in's client for the host's functions. It keeps the plug-in key and the
// host's API table text (both owned copies); each host function is a method named exactly
// as the host names it (hostApi().发送群消息(account, group, text)), which looks up the
// function's address in the table on every call, calls it with the key first, and returns
// the answer in plug-in memory: a text result is a HeapText the caller owns; by-address
// arguments are the caller's variables (texts and blocks in them live on the process heap).
// A function missing from the table is not called; its method gives the empty result.
// No lock: after the handshake the methods only read the key and the table, so calls may
// come from any thread; SetKeyAndTable must not run while another call is in progress.
#pragma once

#include <cstdint>

#include "api/host_functions.h"
#include "api/host_kinds.h"
#include "platform/platform.h"

namespace ks {

class HostApi {
 public:
  // Both texts empty until SetKeyAndTable.
  HostApi();
  // The copy routine: a new object with its own copies of both texts.
  HostApi(const HostApi& o);
  HostApi& operator=(const HostApi&) = delete;
  // The destroy routine: frees both texts.
  ~HostApi();

  // The method table, in slot order: destroy, copy, LookupAddress, SetKeyAndTable, then one
  // slot per line of host_functions.def (kSlotCount in all). Each slot is a stdcall routine (made
  // with base/method_table.h, plain form); its stack words, in order:
  // - for a method whose result is a text (t) or a byte array (y): first the address of one
  //   word of uninitialised storage, where the routine stores the result (a process-heap
  //   text, or a process-heap byte block or null, which the caller frees); the routine
  //   answers that address in EAX;
  // - the object's address;
  // - each argument, in the method's order:
  //     L, d      two words (low word first; a double's IEEE bytes)
  //     i         one word
  //     b         one word: 1 or 0 in its low byte, the other bytes undefined
  //     t         one word: the text's address (null counts as the empty text)
  //     y         two words: the bytes' address (null when there are none), the count
  //     p         one word: the routine's address
  //     &L &i &t &y &L[] &R &R[]   one word: the variable's address (null: a scratch one)
  //     optional (?)  the value's words as above, then its given flag, 1 or 0, in the low
  //               byte of one more word (b?: one word, value in byte 0 and flag in byte 1);
  //               on Windows an L? or d? has a fourth, unused word after the flag
  // - the answer: b in AL (1 or 0; the rest of EAX undefined), i in EAX, L in EDX:EAX,
  //   parser in EAX (the object's address); a result of kind none answers nothing.
  // Slot 0, destroy (object): frees both texts; the object's storage stays the caller's.
  // Slot 1, copy (object) → EAX: a new object on the process heap with copies of both texts.
  // Slot 2, LookupAddress (object, name) → EAX. Slot 3, SetKeyAndTable (object, key, table).
  const void* const* methodTable() const { return methods_; }
  static constexpr int kFirstFunctionSlot = 4;
  static constexpr int kSlotCount = kFirstFunctionSlot + kHostFunctionCount;

  const char* pluginKey() const { return pluginKey_ ? pluginKey_ : ""; }
  const char* apiTable() const { return apiTable_ ? apiTable_ : ""; }

  // Frees both texts and keeps copies of key and table; null leaves a field empty.
  void SetKeyAndTable(const char* key, const char* table);
  // Address of the host function called name (GBK), or 0 when the table gives none.
  int32_t LookupAddress(const char* name) const;

  // One method per host function, in table order (see host_functions.def for the kinds).
#define KS_HOST_FN(name, res, rule, ...) hk::r_##res name(KS_PP_EACH(KS_HF_PARAM, __VA_ARGS__));
#include "api/host_functions.def"
#undef KS_HOST_FN

 private:
  const void* const* methods_;
  char* pluginKey_ = nullptr;
  char* apiTable_ = nullptr;
};
static_assert(sizeof(HostApi) == 3 * sizeof(void*), "method table, pluginKey, apiTable");
extern const void* const kHostApiMethods[HostApi::kSlotCount];

// The value between the first startMarker in source and the next endMarker after it, as a
// new text (empty when either is missing). "#引号" in a marker stands for a double quote.
// The search steps by GBK characters: a match never starts on the second byte of a
// double-byte character. Null texts count as empty. The caller frees the result.
HeapText TextBetween(const char* source, const char* startMarker, const char* endMarker);

// The single object of the loaded library. createHostApi (load-time set-up) makes it with
// empty texts, destroyHostApi (unload clean-up) runs its destroy routine and frees it.
// hostApi() creates it on first use when the set-up has not, so it is never null.
HostApi& hostApi();
void createHostApi();
void destroyHostApi();

}  // namespace ks

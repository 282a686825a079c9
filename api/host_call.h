// The call mechanism behind HostApi's methods (internal to api/). hostCall maps each
// argument, by its C++ kind, to the stack words the host function receives and to the host
// function's parameter types, at compile time; everything else — the lookup, the scratch
// variables, the missing-function result and the copy of a text answer — is done once, in
// the non-template workers below, which make the call through the method's typed invoker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "api/host_api.h"

namespace ks {

namespace hostcall {

// The longest argument list, in 32-bit stack words, plug-in key included.
constexpr int kMaxWords = 40;
// Bytes of the zeroed scratch record passed for a left-out &R argument.
constexpr size_t kScratchRecordSize = 1024;

// What the worker places behind a word that asks for a scratch variable.
enum Scratch : uint8_t {
  kNoScratch = 0,
  kScratchValue,    // a zeroed 64-bit variable (&L, &i)
  kScratchPointer,  // a null pointer variable; what the host stores there is freed (&t, &y, arrays)
  kScratchRecord,   // a zeroed record of kScratchRecordSize bytes (&R)
};

// The host function's own type, from the argument kinds: HostParams<T>::type lists the
// parameters a kind T puts on the stack (ByteSpan: the bytes pointer and the count), and
// HostAnswer<R> is the answer a result kind reads. An invoker calls the function at an
// address through a pointer of exactly that type — the key, then every kind's parameters —
// taking the parameters' values from the prepared words, and gives the raw answer (EDX:EAX,
// a 32-bit answer zero-extended; 0 for none).
using HostInvoker = uint64_t (*)(uint32_t address, const uint32_t* words);

// Calls the host function called name (GBK) with the words through invoke: words[0] is
// filled with the plug-in key; a word whose scratch entry is set is replaced by the address
// of a fresh scratch variable of that sort, dropped after the call. Returns the raw answer,
// or 0 without calling when the table gives no address.
uint64_t callHostWords(const HostApi& api, const char* name, uint32_t* words,
                       const uint8_t* scratch, int count, HostInvoker invoke);
// As callHostWords, then the answer as a text: a copy the caller owns (empty for null).
HeapText callHostText(const HostApi& api, const char* name, uint32_t* words, const uint8_t* scratch,
                      int count, HostInvoker invoke);

inline uint32_t addressWord(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Arg<T>: kWords stack words, written by put(words, scratch, value).
template <class T>
struct Arg;

template <>
struct Arg<int64_t> {
  static constexpr int kWords = 2;
  static void put(uint32_t* w, uint8_t*, int64_t v) {
    w[0] = static_cast<uint32_t>(static_cast<uint64_t>(v));
    w[1] = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
  }
};
template <>
struct Arg<int32_t> {
  static constexpr int kWords = 1;
  static void put(uint32_t* w, uint8_t*, int32_t v) { w[0] = static_cast<uint32_t>(v); }
};
template <>
struct Arg<bool> {
  static constexpr int kWords = 1;
  static void put(uint32_t* w, uint8_t*, bool v) { w[0] = v ? 1 : 0; }
};
template <>
struct Arg<double> {
  static constexpr int kWords = 2;
  static void put(uint32_t* w, uint8_t*, double v) { memcpy(w, &v, 8); }
};
template <>
struct Arg<const char*> {
  static constexpr int kWords = 1;
  static void put(uint32_t* w, uint8_t*, const char* v) {
    w[0] = addressWord(v ? v : kSharedEmptyText);
  }
};
template <>
struct Arg<ByteSpan> {
  static constexpr int kWords = 2;
  static void put(uint32_t* w, uint8_t*, const ByteSpan& v) {
    w[0] = v.size > 0 ? addressWord(v.data) : 0;
    w[1] = v.size > 0 ? static_cast<uint32_t>(v.size) : 0;
  }
};
template <>
struct Arg<Routine> {
  static constexpr int kWords = 1;
  static void put(uint32_t* w, uint8_t*, const Routine& v) { w[0] = addressWord(v.address); }
};

// By-address arguments: the variable's address; a null one gets a scratch variable, so the
// host never receives a null address.
template <class T, Scratch kSort>
struct AddressArg {
  static constexpr int kWords = 1;
  static void put(uint32_t* w, uint8_t* s, T* v) {
    w[0] = addressWord(v);
    if (v == nullptr) s[0] = kSort;
  }
};
template <>
struct Arg<int64_t*> : AddressArg<int64_t, kScratchValue> {};
template <>
struct Arg<int32_t*> : AddressArg<int32_t, kScratchValue> {};
template <>
struct Arg<HeapText*> : AddressArg<HeapText, kScratchPointer> {};
template <>
struct Arg<ByteArray*> : AddressArg<ByteArray, kScratchPointer> {};
template <>
struct Arg<HostArray*> : AddressArg<HostArray, kScratchPointer> {};
template <>
struct Arg<void*> : AddressArg<void, kScratchRecord> {};

// A left-out optional argument goes as its zero value (a null variable: a scratch one).
template <class T>
struct Arg<Opt<T>> {
  static constexpr int kWords = Arg<T>::kWords;
  static void put(uint32_t* w, uint8_t* s, const Opt<T>& v) {
    Arg<T>::put(w, s, v.given ? v.value : T{});
  }
};

template <class... A>
constexpr int wordsOf() {
  return (1 + ... + Arg<std::decay_t<A>>::kWords);
}

// ---- the host function's type ------------------------------------------------------------

template <class... P>
struct Params {};
template <class... L>
struct Join;
template <>
struct Join<> {
  using type = Params<>;
};
template <class... P>
struct Join<Params<P...>> {
  using type = Params<P...>;
};
template <class... P, class... Q, class... L>
struct Join<Params<P...>, Params<Q...>, L...> : Join<Params<P..., Q...>, L...> {};

// The parameters of the host function that a kind puts on the stack.
template <class T>
struct HostParams {
  using type = Params<T>;  // int64_t, int32_t, double, const char*, int64_t*, int32_t*, void*
};
template <>
struct HostParams<bool> {
  using type = Params<int32_t>;
};
template <>
struct HostParams<ByteSpan> {
  using type = Params<const uint8_t*, int32_t>;
};
template <>
struct HostParams<Routine> {
  using type = Params<int32_t>;
};
template <>
struct HostParams<HeapText*> {
  using type = Params<char**>;
};
template <>
struct HostParams<ByteArray*> {
  using type = Params<void**>;
};
template <>
struct HostParams<HostArray*> {
  using type = Params<void**>;
};
template <class T>
struct HostParams<Opt<T>> : HostParams<T> {};

// The host function's answer for a result kind.
template <class R>
struct HostAnswer {
  using type = R;  // int32_t, int64_t, void
};
template <>
struct HostAnswer<HeapText> {
  using type = const char*;
};
template <>
struct HostAnswer<bool> {
  using type = int32_t;
};

template <class Answer, class List>
struct Invoke;
template <class Answer, class... P>
struct Invoke<Answer, Params<P...>> {
  static_assert(((sizeof(P) % 4 == 0) && ...), "whole stack words");
  static constexpr int kWords = (0 + ... + static_cast<int>(sizeof(P) / 4));

  template <class T>
  static T read(const uint32_t* w) {
    T v;
    memcpy(&v, w, sizeof v);
    return v;
  }
  template <size_t... I>
  static uint64_t call(uint32_t address, const uint32_t* words, std::index_sequence<I...>) {
    constexpr int sizes[] = {0, static_cast<int>(sizeof(P) / 4)...};
    constexpr auto offsets = [&] {
      std::array<int, sizeof...(P) + 1> o{};
      for (size_t k = 1; k <= sizeof...(P); k++) o[k] = o[k - 1] + sizes[k];
      return o;
    }();
    using Fn = Answer KS_STDCALL(P...);
    Fn* fn = reinterpret_cast<Fn*>(static_cast<uintptr_t>(address));
    if constexpr (std::is_void_v<Answer>) {
      fn(read<P>(words + offsets[I])...);
      return 0;
    } else if constexpr (std::is_pointer_v<Answer>) {
      return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fn(read<P>(words + offsets[I])...)));
    } else if constexpr (sizeof(Answer) == 4) {
      return static_cast<uint32_t>(fn(read<P>(words + offsets[I])...));
    } else {
      return static_cast<uint64_t>(fn(read<P>(words + offsets[I])...));
    }
  }
  static uint64_t invoke(uint32_t address, const uint32_t* words) {
    return call(address, words, std::index_sequence_for<P...>{});
  }
};

// The invoker of a method with result R and arguments A: the key, then each argument's
// parameters.
template <class R, class... A>
constexpr HostInvoker invokerOf() {
  using List =
      typename Join<Params<const char*>, typename HostParams<std::decay_t<A>>::type...>::type;
  using I = Invoke<typename HostAnswer<R>::type, List>;
  static_assert(I::kWords == wordsOf<A...>(), "the host function's parameters fill the words");
  return &I::invoke;
}

// Calls the host function called name with the plug-in key and the arguments, each as its
// kind says; R is the method's result (HeapText, bool, int32_t, int64_t or void).
template <class R, class... A>
R hostCall(const HostApi& api, const char* name, const A&... a) {
  constexpr int n = wordsOf<A...>();
  static_assert(n <= kMaxWords, "too many argument words");
  constexpr HostInvoker invoke = invokerOf<R, A...>();
  uint32_t w[n];
  uint8_t s[n] = {};
  [[maybe_unused]] int k = 1;
  ((Arg<std::decay_t<A>>::put(w + k, s + k, a), k += Arg<std::decay_t<A>>::kWords), ...);
  if constexpr (std::is_same_v<R, HeapText>) {
    return callHostText(api, name, w, s, n, invoke);
  } else {
    uint64_t raw = callHostWords(api, name, w, s, n, invoke);
    if constexpr (std::is_same_v<R, bool>)
      return static_cast<uint32_t>(raw) != 0;
    else if constexpr (std::is_same_v<R, int32_t>)
      return static_cast<int32_t>(static_cast<uint32_t>(raw));
    else if constexpr (std::is_same_v<R, int64_t>)
      return static_cast<int64_t>(raw);
    else
      static_assert(std::is_void_v<R>, "result kind");
  }
}

}  // namespace hostcall

}  // namespace ks

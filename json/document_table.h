// The method tables of JsonNodeRef (96 slots) and JsonDocument (101 slots), and the stdcall
// form of each slot. Every slot is a stdcall routine whose first argument is the object;
// the rest follow from the C++ method of that slot (json/node_ref.h, json/document.h):
// - bool arguments and results are 32-bit words, 0 or 1;
// - an optional argument JsonOpt<T> is a pointer to T (bool: to a 32-bit word), null
//   when omitted; a JsonOpt<Utf16ByteView> is a pointer to the view;
// - Utf16ByteView is passed by value (bytes pointer, then size);
// - texts, node handles, numbers, arrays, sources and out-variables pass as in C++;
// - a method whose C++ result is a JsonNodeRef or a Utf16ByteString takes, right after the
//   object, the address of uninitialised storage for it (36 or 8 bytes), builds the result
//   there and returns nothing. The caller destroys a reference with its slot 0 and frees a
//   byte string's block with HeapFree on the process heap.
// Slot 0, destroy (object): the object's destructor; its storage stays the caller's.
// Slot 1, copy (object, storage): builds a copy of the object in the given 36 bytes.
#pragma once

#include <new>
#include <optional>
#include <type_traits>

#include "json/document.h"

constexpr int kJsonNodeRefSlots = 96;
constexpr int kJsonDocumentSlots = 101;
extern const void* const kJsonNodeRefMethods[kJsonNodeRefSlots];
extern const void* const kJsonDocumentMethods[kJsonDocumentSlots];

// Stack form of one C++ argument type.
template <class T>
struct JsonAbiArg {
  using type = T;
  static T in(type v) { return v; }
};
template <>
struct JsonAbiArg<bool> {
  using type = int32_t;
  static bool in(type v) { return v != 0; }
};
template <class T>
struct JsonAbiArg<JsonOpt<T>> {
  using type = const typename JsonAbiArg<T>::type*;
  static JsonOpt<T> in(type p) {
    if (p == nullptr) return JsonOpt<T>();
    return JsonOpt<T>(JsonAbiArg<T>::in(*p));
  }
};

// Result form: objects go to caller storage, bool becomes a word.
template <class R>
struct JsonAbiResult {
  static constexpr bool kToStorage = std::is_class_v<R>;
  using type = std::conditional_t<std::is_same_v<R, bool>, int32_t, R>;
};

template <class C, bool kToStorage, class R, class... A>
struct JsonThunkBody;

template <class C, class R, class... A>
struct JsonThunkBody<C, false, R, A...> {
  template <auto M>
  static typename JsonAbiResult<R>::type KS_STDCALL call(C* self,
                                                         typename JsonAbiArg<A>::type... a) {
    if constexpr (std::is_void_v<R>) {
      (self->*M)(JsonAbiArg<A>::in(a)...);
    } else {
      return static_cast<typename JsonAbiResult<R>::type>((self->*M)(JsonAbiArg<A>::in(a)...));
    }
  }
};

template <class C, class R, class... A>
struct JsonThunkBody<C, true, R, A...> {
  template <auto M>
  static void KS_STDCALL call(C* self, R* storage, typename JsonAbiArg<A>::type... a) {
    new (storage) R((self->*M)(JsonAbiArg<A>::in(a)...));
  }
};

// JsonThunk<&JsonNodeRef::GetText>::call is the table routine of that method.
template <auto M>
struct JsonThunk;
template <class C, class R, class... A, R (C::*M)(A...)>
struct JsonThunk<M> {
  static constexpr auto call =
      &JsonThunkBody<C, JsonAbiResult<R>::kToStorage, R, A...>::template call<M>;
};
template <class C, class R, class... A, R (C::*M)(A...) const>
struct JsonThunk<M> {
  static constexpr auto call =
      &JsonThunkBody<const C, JsonAbiResult<R>::kToStorage, R, A...>::template call<M>;
};

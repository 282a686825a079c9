// The method tables of JsonNodeRef (kJsonNodeRefSlots) and JsonDocument (kJsonDocumentSlots,
// the node's slots first), both counted from json/document_slots.def, and the stdcall
// form of each slot (made with base/method_table.h). Every slot is a stdcall routine whose
// first argument is the object; the rest follow from the C++ method of that slot
// (json/node_ref.h, json/document.h):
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

#include <cstdint>
#include <iterator>
#include <type_traits>

#include "base/method_table.h"
#include "json/document.h"

namespace ks {

// The slot numbers the list gives, and the slot counts that follow from it.
inline constexpr int kListedRefSlots[] = {
#define KS_REF_SLOT(n, m, p) n,
#define KS_DOC_SLOT(n, m, p)
#include "json/document_slots.def"
#undef KS_REF_SLOT
#undef KS_DOC_SLOT
};
inline constexpr int kListedDocSlots[] = {
#define KS_REF_SLOT(n, m, p)
#define KS_DOC_SLOT(n, m, p) n,
#include "json/document_slots.def"
#undef KS_REF_SLOT
#undef KS_DOC_SLOT
};
constexpr int kJsonNodeRefSlots = 2 + static_cast<int>(std::size(kListedRefSlots));
constexpr int kJsonDocumentSlots = kJsonNodeRefSlots + static_cast<int>(std::size(kListedDocSlots));
extern const void* const kJsonNodeRefMethods[kJsonNodeRefSlots];
extern const void* const kJsonDocumentMethods[kJsonDocumentSlots];

// The stack-form rules of the two tables.
struct JsonSlotForm {
  static constexpr ks::ClassResult kClassResult = ks::ClassResult::kAfterObject;
};

template <>
struct SlotArg<JsonSlotForm, bool> {
  using type = int32_t;
  static bool in(type v) { return v != 0; }
};
template <class T>
struct SlotArg<JsonSlotForm, JsonOpt<T>> {
  using type = const typename SlotArg<JsonSlotForm, T>::type*;
  static JsonOpt<T> in(type p) {
    if (p == nullptr) return JsonOpt<T>();
    return JsonOpt<T>(SlotArg<JsonSlotForm, T>::in(*p));
  }
};
template <>
struct SlotResult<JsonSlotForm, bool> {
  using type = int32_t;
  static type out(bool v) { return v ? 1 : 0; }
};

// The Utf16 form of a plain method's parameter or result: a code page 936 text becomes a
// UTF-16 byte string and a names array a UTF-16 names array; everything else stays.
template <class T>
struct Utf16FormOf {
  using type = T;
};
template <>
struct Utf16FormOf<const char*> {
  using type = Utf16ByteView;
};
template <>
struct Utf16FormOf<char*> {
  using type = Utf16ByteString;
};
template <>
struct Utf16FormOf<JsonTextArray*> {
  using type = JsonUtf16Array*;
};
template <class M>
struct Utf16MethodOf;
template <class C, class R, class... A>
struct Utf16MethodOf<R (C::*)(A...)> {
  using type = typename Utf16FormOf<R>::type (C::*)(typename Utf16FormOf<A>::type...);
};

// Whether a list row is sound: Method is Plain itself, or has exactly Plain's Utf16 form.
template <auto Method, auto Plain>
constexpr bool isFormOf() {
  if constexpr (std::is_same_v<decltype(Method), decltype(Plain)>) {
    return Method == Plain;
  } else {
    return std::is_same_v<decltype(Method), typename Utf16MethodOf<decltype(Plain)>::type>;
  }
}

// The slot routine of a JSON method: jsonSlotRoutine<&JsonNodeRef::GetText>() is the
// routine in GetText's slot, of its exact type.
template <auto M>
constexpr auto jsonSlotRoutine() {
  return ks::slotRoutineOf<JsonSlotForm, M>();
}

}  // namespace ks

// Method tables of the plug-in's classes. An object's first word refers to an array of
// 32-bit routine addresses: slot 0 destroys the object, slot 1 copies it, the methods follow
// in a fixed order. Every routine is stdcall and takes the object's address first. This
// header is the one way such a table is made and called:
// - slot(&routine) takes a routine's address as a slot;
// - methodSlot<Form, &Class::Method>() is the slot routine of a C++ method, its stack form
//   given by the table's SlotForm (below);
// - slotRoutine<Fn>(table, i) is slot i as a pointer of the routine's exact type;
// - slotsRunFrom checks at compile time that a table's listed slot numbers have no gap.
// The tables are constant data shared by every object of a class; nothing here locks.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/platform.h"

namespace ks {

// A routine's address as a slot.
template <class F>
requires std::is_function_v<F>
const void* slot(F* routine) {
  return reinterpret_cast<const void*>(routine);
}

// Slot `index` of a table, as a pointer to a routine of type Fn (a function type). The caller
// names the routine's exact type: the one methodSlot gives for that method.
template <class Fn>
requires std::is_function_v<Fn> Fn* slotRoutine(const void* const* table, int index) {
  return reinterpret_cast<Fn*>(const_cast<void*>(table[index]));
}

// Where a method's class result (a result of class type) goes. Either way the caller
// provides the storage and owns the result built there.
enum class ClassResult {
  // As C++ returns a class that is not trivially copyable on 32-bit x86, in both builds: the
  // caller pushes the address of uninitialised storage as a hidden word before the object
  // (so the object is the second word), the routine builds the result there and answers
  // that address in EAX; the routine pops the hidden word with its arguments.
  kHiddenFirst,
  // The caller passes the address of uninitialised storage right after the object; the
  // routine builds the result there and answers nothing.
  kAfterObject,
};

// A table's stack-form rules. A form is a tag type with
//   static constexpr ClassResult kClassResult;
// and, where its arguments or results differ from their C++ types, specialisations of
// SlotArg and SlotResult for it. Unspecialised, a C++ parameter T goes as a T (by value, as
// the compiler passes a T: a class as its bytes rounded up to whole words) and a non-class
// result R comes back as an R.
template <class Form, class T>
struct SlotArg {
  using type = T;
  static T in(type v) { return v; }
};
template <class Form, class R>
struct SlotResult {
  using type = R;
  template <class V>
  static type out(V&& r) {
    return static_cast<V&&>(r);
  }
};

// The form of a table whose slots take and give the C++ types as they are.
struct PlainSlotForm {
  static constexpr ClassResult kClassResult = ClassResult::kHiddenFirst;
};

namespace method_table_detail {

template <class Form, class C, class R, bool kClass = std::is_class_v<R>>
struct Body;

template <class Form, class C, class R>
struct Body<Form, C, R, false> {
  template <auto M, class... A>
  static typename SlotResult<Form, R>::type KS_STDCALL call(C* self,
                                                            typename SlotArg<Form, A>::type... a) {
    if constexpr (std::is_void_v<R>) {
      (self->*M)(SlotArg<Form, A>::in(a)...);
    } else {
      return SlotResult<Form, R>::out((self->*M)(SlotArg<Form, A>::in(a)...));
    }
  }
};

template <class Form, class C, class R>
struct Body<Form, C, R, true> {
  template <auto M, class... A>
  static constexpr auto routine() {
    if constexpr (Form::kClassResult == ClassResult::kAfterObject) {
      return &afterObject<M, A...>;
    } else {
      // Only then do both compilers return it through the hidden storage word.
      static_assert(!std::is_trivially_copyable_v<R>, "a class result returned in registers");
      return &hiddenFirst<M, A...>;
    }
  }
  template <auto M, class... A>
  static void KS_STDCALL afterObject(C* self, R* storage, typename SlotArg<Form, A>::type... a) {
    ::new (static_cast<void*>(storage)) R((self->*M)(SlotArg<Form, A>::in(a)...));
  }
  template <auto M, class... A>
  static R KS_STDCALL hiddenFirst(C* self, typename SlotArg<Form, A>::type... a) {
    return (self->*M)(SlotArg<Form, A>::in(a)...);
  }
};

// The class, result and parameters of a pointer to a member function, and its slot routine.
template <class F>
struct MemberFunction;
template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...)> {
  template <class Form, auto M>
  static constexpr auto routine() {
    using B = Body<Form, C, R>;
    if constexpr (std::is_class_v<R>)
      return B::template routine<M, A...>();
    else
      return &B::template call<M, A...>;
  }
};
// A const method's routine takes the object as a plain address too: the host knows no const.
template <class C, class R, class... A>
struct MemberFunction<R (C::*)(A...) const> : MemberFunction<R (C::*)(A...)> {};

}  // namespace method_table_detail

// The slot routine of method M (a pointer to a member function) under Form: stdcall, the
// object's address first, then each C++ parameter as SlotArg<Form, T>::type; a class result
// placed as Form::kClassResult says, any other result as SlotResult<Form, R>::type.
template <class Form, auto M>
constexpr auto slotRoutineOf() {
  return method_table_detail::MemberFunction<decltype(M)>::template routine<Form, M>();
}
template <class Form, auto M>
const void* methodSlot() {
  return slot(slotRoutineOf<Form, M>());
}

// True when slots[i] is first + i for every i: the slot numbers a table's list gives run in
// order without a gap, so each method lands in the slot its list row names.
template <size_t N>
constexpr bool slotsRunFrom(const int (&slots)[N], int first) {
  for (size_t i = 0; i < N; ++i) {
    if (slots[i] != first + static_cast<int>(i)) return false;
  }
  return true;
}

}  // namespace ks

// What ks::callHost (author/host_calls.h) is made of: each argument kind of a HostApi method
// as the author gives it (Param), the check that only optional arguments are left out, and
// the text answer in UTF-8. Not for authors to call; it may change.
#pragma once

#include <cstddef>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "api/host_api.h"
#include "author/host_calls.h"
#include "author/utf8.h"

namespace ks {

namespace host_calls_detail {

// One argument of the method, as the author gives it: the author's value is kept here for
// the call (pass() is what the method receives), and finish() runs after it.
template <class P>
struct Param {
  P value{};
  Param() requires(std::is_default_constructible_v<P>) = default;
  explicit Param(P v) : value(std::move(v)) {}
  P pass() const { return value; }
  void finish() {}
};

template <>
struct Param<const char*> {
  std::string text;  // the host form
  explicit Param(Utf8View s) : text(utf8_detail::hostBytes(s)) {}
  const char* pass() const { return text.c_str(); }
  void finish() {}
};

template <>
struct Param<Opt<const char*>> {
  std::string text;  // the host form
  bool given = false;
  Param() = default;
  explicit Param(Omitted) {}
  explicit Param(Utf8View s) : text(utf8_detail::hostBytes(s)), given(true) {}
  Opt<const char*> pass() const { return given ? Opt<const char*>(text.c_str()) : omit; }
  void finish() {}
};

// A text variable: the host reads it and may store a new text in it.
struct TextVariable {
  std::string* target = nullptr;
  HeapText variable;
  TextVariable() = default;
  explicit TextVariable(std::string* t);
  HeapText* address() { return target != nullptr ? &variable : nullptr; }
  void finish();
};

template <>
struct Param<HeapText*> : TextVariable {
  explicit Param(std::string* t) : TextVariable(t) {}
  HeapText* pass() { return address(); }
};

template <>
struct Param<Opt<HeapText*>> : TextVariable {
  Param() = default;
  explicit Param(Omitted) {}
  explicit Param(std::string* t) : TextVariable(t) {}
  Opt<HeapText*> pass() { return target != nullptr ? Opt<HeapText*>(address()) : omit; }
};

template <class P>
inline constexpr bool kOptional = false;
template <class T>
inline constexpr bool kOptional<Opt<T>> = true;

// Stops the build when argument kPosition (from 1) of the host function, of the method's type
// P, is left out though it is required: the error names both, and the author's call is the
// line it comes from.
template <size_t kPosition, class P>
struct RequiredArgument {
  static_assert(kOptional<P>,
                "callHost: a required argument of the host function is left out (only "
                "optional ones, ks::Opt in the method, may be left out at the end)");
};

// Argument I: the author's, or the left-out value of an optional one.
template <size_t I, class P, class Given>
Param<P> param(Given& given) {
  if constexpr (I < std::tuple_size_v<Given>) {
    return Param<P>(std::get<I>(given));
  } else {
    static_assert(sizeof(RequiredArgument<I + 1, P>) != 0);
    return Param<P>();
  }
}

template <class R>
auto answer(R&& r) {
  if constexpr (std::is_same_v<std::decay_t<R>, HeapText>) {
    return toUtf8(r.get());  // a Utf8Text
  } else {
    return std::forward<R>(r);
  }
}

template <class R, class... P, class Given, size_t... I>
auto call(R (HostApi::*method)(P...), [[maybe_unused]] Given given, std::index_sequence<I...>) {
  std::tuple<Param<P>...> params{param<I, P>(given)...};
  if constexpr (std::is_void_v<R>) {
    (hostApi().*method)(std::get<I>(params).pass()...);
    (std::get<I>(params).finish(), ...);
  } else {
    R r = (hostApi().*method)(std::get<I>(params).pass()...);
    (std::get<I>(params).finish(), ...);
    return answer(std::move(r));
  }
}

}  // namespace host_calls_detail

template <class R, class... P, class... A>
auto callHost(R (HostApi::*method)(P...), A&&... arguments) {
  static_assert(sizeof...(A) <= sizeof...(P),
                "callHost: more arguments than the host function takes");
  return host_calls_detail::call(method, std::forward_as_tuple(std::forward<A>(arguments)...),
                                 std::index_sequence_for<P...>{});
}

}  // namespace ks

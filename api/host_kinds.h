// Argument and result kinds of the host functions, and the preprocessor helpers that turn a
// line of host_functions.def into a method. Each kind is a C++ type; the call mechanism
// (host_call.h) maps each type to the stack words the host function receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "api/array_block.h"
#include "api/byte_array.h"
#include "base/text.h"

namespace ks {

class TextCodeParser;

// Marks a left-out optional argument in the middle of an argument list: f(a, omit, b).
struct Omitted {};
inline constexpr Omitted omit{};

// An optional argument: a value with its given flag. Left out (the default, {} or omit) it
// counts as the zero value of its kind; a left-out by-address argument makes the call pass
// the address of a zeroed scratch variable instead.
template <class T>
struct Opt {
  T value{};
  bool given = false;

  constexpr Opt() = default;
  constexpr Opt(Omitted) {}
  // A pointer never turns into a given flag: f(a, "text") does not fill a b? argument.
  template <class U,
            std::enable_if_t<std::is_convertible_v<U&&, T> &&
                                 !(std::is_same_v<T, bool> && std::is_pointer_v<std::decay_t<U>>),
                             int> = 0>
  constexpr Opt(U&& v) : value(std::forward<U>(v)), given(true) {}

  // The value when given, else the fallback.
  constexpr T valueOr(T fallback) const { return given ? value : fallback; }
};

// A routine of the caller's, passed to the host as its 32-bit address.
struct Routine {
  const void* address = nullptr;
  constexpr Routine() = default;
  // Any function pointer, whatever its calling convention.
  template <class F, std::enable_if_t<std::is_function_v<F>, int> = 0>
  Routine(F* f) : address(reinterpret_cast<const void*>(f)) {}
  explicit Routine(const void* a) : address(a) {}
};

// The argument kinds, one row each: the code the host-function list writes, the C++ type a
// method takes, the form the documentation writes, and the stack words the host function
// receives for it (host_methods.cpp checks them against the call mechanism). A code with _o
// is optional and may be left out at the end of a call; _m is optional in the middle of the
// list and is written as omit (or {}) when left out. L goes low word first; a null t goes as
// ""; y is the bytes' address (null when none), then the count; a text the host stores in an
// &t variable belongs to the caller; &y, &L[] and &R[] are the caller's byte-array and array
// variables (64-bit integers, host records), &R the caller's record in the host's layout.
#define KS_HOST_ARG_KINDS(X)    \
  X(L, int64_t, "L", 2)         \
  X(i, int32_t, "i", 1)         \
  X(b, bool, "b", 1)            \
  X(d, double, "d", 2)          \
  X(t, const char*, "t", 1)     \
  X(y, ByteSpan, "y", 2)        \
  X(p, Routine, "p", 1)         \
  X(rL, int64_t*, "&L", 1)      \
  X(ri, int32_t*, "&i", 1)      \
  X(rt, HeapText*, "&t", 1)     \
  X(ry, ByteArray*, "&y", 1)    \
  X(rLa, HostArray*, "&L[]", 1) \
  X(rR, void*, "&R", 1)         \
  X(rRa, HostArray*, "&R[]", 1)

// A kind as data, for the readers of the list (the development host, the documentation).
enum class HostArgCode : uint8_t {
#define KS_HK_CODE(code, type, written, words) k##code,
  KS_HOST_ARG_KINDS(KS_HK_CODE)
#undef KS_HK_CODE
};
enum class HostArgUse : uint8_t { kRequired, kOptionalAtEnd, kOptionalInMiddle };
struct HostArgKind {
  HostArgCode code;
  HostArgUse use;
  constexpr bool optional() const { return use != HostArgUse::kRequired; }
};

namespace hk_detail {
struct KindRow {
  const char* written;
  int words;
};
inline constexpr KindRow kKindRows[] = {
#define KS_HK_ROW(code, type, written, words) {written, words},
    KS_HOST_ARG_KINDS(KS_HK_ROW)
#undef KS_HK_ROW
};
}  // namespace hk_detail

// "&L[]" for rLa, without the optional mark.
constexpr const char* writtenForm(HostArgCode c) {
  return hk_detail::kKindRows[static_cast<int>(c)].written;
}
// The stack words the host function receives for one argument of the kind.
constexpr int stackWords(HostArgCode c) {
  return hk_detail::kKindRows[static_cast<int>(c)].words;
}

// The kinds as C++ types (hk::L), and as data (hk::kind::L_o).
namespace hk {
#define KS_HK_TYPE(code, type, written, words) \
  using code = type;                           \
  using code##_o = Opt<type>;                  \
  using code##_m = Opt<type>;
KS_HOST_ARG_KINDS(KS_HK_TYPE)
#undef KS_HK_TYPE

namespace kind {
#define KS_HK_KIND(code, type, written, words)                                             \
  inline constexpr HostArgKind code{HostArgCode::k##code, HostArgUse::kRequired};          \
  inline constexpr HostArgKind code##_o{HostArgCode::k##code, HostArgUse::kOptionalAtEnd}; \
  inline constexpr HostArgKind code##_m{HostArgCode::k##code, HostArgUse::kOptionalInMiddle};
KS_HOST_ARG_KINDS(KS_HK_KIND)
#undef KS_HK_KIND
}  // namespace kind

// An optional argument reaches a method-table slot as its value's bytes, then the given flag
// (the stack form of api/host_api.h): one word more than the value, two for an 8-byte value
// where 8-byte values are 8-aligned (Windows).
template <class T>
constexpr bool kOptIsValueThenFlag = std::is_standard_layout_v<Opt<T>>&& offsetof(Opt<T>, given) ==
                                         sizeof(T) &&
                                     (sizeof(Opt<T>) == sizeof(T) + 4 ||
                                      (sizeof(T) == 8 && sizeof(Opt<T>) == 16));
#define KS_HK_CHECK_OPT(code, type, written, words)                      \
  static_assert(std::is_same_v<type, bool> || kOptIsValueThenFlag<type>, \
                "optional " written ": the value, then the flag in one more word");
KS_HOST_ARG_KINDS(KS_HK_CHECK_OPT)
#undef KS_HK_CHECK_OPT
static_assert(sizeof(Opt<b>) == 2 && offsetof(Opt<b>, given) == 1, "b?: value byte, flag byte");

// The host stores a text pointer straight into a &t variable.
static_assert(sizeof(HeapText) == sizeof(char*) && std::is_standard_layout_v<HeapText>,
              "a text variable is one pointer");

// Results.
using r_t = HeapText;  // a copy of the host's text; the caller owns it
using r_b = bool;      // any non-zero answer is true
using r_i = int32_t;
using r_L = int64_t;               // EDX:EAX
using r_none = void;               // the answer is not read
using r_y = ByteArray;             // the audio converters only
using r_parser = TextCodeParser*;  // release with releaseTextCodeParser
}  // namespace hk

// ---- preprocessor helpers for the .def lines ----------------------------------------------
#define KS_PP_CAT(a, b) KS_PP_CAT_(a, b)
#define KS_PP_CAT_(a, b) a##b
#define KS_PP_NARGS(...)                                                                          \
  KS_PP_NARGS_(_0 __VA_OPT__(, ) __VA_ARGS__, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, \
               1, 0)
#define KS_PP_NARGS_(_0, _1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, \
                     ...)                                                                          \
  N
#define KS_PP_SECOND(...) KS_PP_SECOND_(__VA_ARGS__)
#define KS_PP_SECOND_(a, b, ...) b

// KS_PP_EACH(M, a, b, c) → M(1, a), M(2, b), M(3, c)
#define KS_PP_EACH(M, ...) KS_PP_CAT(KS_PP_EACH_, KS_PP_NARGS(__VA_ARGS__))(M, __VA_ARGS__)
#define KS_PP_EACH_0(M, ...)
#define KS_PP_EACH_1(M, a) M(1, a)
#define KS_PP_EACH_2(M, a, b) KS_PP_EACH_1(M, a), M(2, b)
#define KS_PP_EACH_3(M, a, b, c) KS_PP_EACH_2(M, a, b), M(3, c)
#define KS_PP_EACH_4(M, a, b, c, d) KS_PP_EACH_3(M, a, b, c), M(4, d)
#define KS_PP_EACH_5(M, a, b, c, d, e) KS_PP_EACH_4(M, a, b, c, d), M(5, e)
#define KS_PP_EACH_6(M, a, b, c, d, e, f) KS_PP_EACH_5(M, a, b, c, d, e), M(6, f)
#define KS_PP_EACH_7(M, a, b, c, d, e, f, g) KS_PP_EACH_6(M, a, b, c, d, e, f), M(7, g)
#define KS_PP_EACH_8(M, a, b, c, d, e, f, g, h) KS_PP_EACH_7(M, a, b, c, d, e, f, g), M(8, h)
#define KS_PP_EACH_9(M, a, b, c, d, e, f, g, h, i) KS_PP_EACH_8(M, a, b, c, d, e, f, g, h), M(9, i)
#define KS_PP_EACH_10(M, a, b, c, d, e, f, g, h, i, j) \
  KS_PP_EACH_9(M, a, b, c, d, e, f, g, h, i), M(10, j)
#define KS_PP_EACH_11(M, a, b, c, d, e, f, g, h, i, j, k) \
  KS_PP_EACH_10(M, a, b, c, d, e, f, g, h, i, j), M(11, k)
#define KS_PP_EACH_12(M, a, b, c, d, e, f, g, h, i, j, k, l) \
  KS_PP_EACH_11(M, a, b, c, d, e, f, g, h, i, j, k), M(12, l)
#define KS_PP_EACH_13(M, a, b, c, d, e, f, g, h, i, j, k, l, m) \
  KS_PP_EACH_12(M, a, b, c, d, e, f, g, h, i, j, k, l), M(13, m)
#define KS_PP_EACH_14(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n) \
  KS_PP_EACH_13(M, a, b, c, d, e, f, g, h, i, j, k, l, m), M(14, n)
#define KS_PP_EACH_15(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o) \
  KS_PP_EACH_14(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n), M(15, o)
#define KS_PP_EACH_16(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) \
  KS_PP_EACH_15(M, a, b, c, d, e, f, g, h, i, j, k, l, m, n, o), M(16, p)

// One parameter of a method: "hk::L a1", trailing optional ones with "= {}".
#define KS_HF_PARAM(n, k) hk::k a##n KS_PP_SECOND(KS_HF_DEFAULT_##k, , )
#define KS_HF_ARG(n, k) a##n
// One kind as data: hk::kind::b_o.
#define KS_HF_KIND(n, k) hk::kind::k
#define KS_HF_DEFAULT_L_o ~, = {}
#define KS_HF_DEFAULT_i_o ~, = {}
#define KS_HF_DEFAULT_b_o ~, = {}
#define KS_HF_DEFAULT_d_o ~, = {}
#define KS_HF_DEFAULT_t_o ~, = {}
#define KS_HF_DEFAULT_y_o ~, = {}
#define KS_HF_DEFAULT_p_o ~, = {}
#define KS_HF_DEFAULT_rL_o ~, = {}
#define KS_HF_DEFAULT_ri_o ~, = {}
#define KS_HF_DEFAULT_rt_o ~, = {}
#define KS_HF_DEFAULT_ry_o ~, = {}
#define KS_HF_DEFAULT_rLa_o ~, = {}
#define KS_HF_DEFAULT_rR_o ~, = {}
#define KS_HF_DEFAULT_rRa_o ~, = {}

}  // namespace ks

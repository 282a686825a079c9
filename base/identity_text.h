// The texts of a plug-in's identity (its name, author, description, version and permission
// reasons: plugin/identity.h, host/permissions.h, author/commands.h), checked where they are
// written. An author writes them in UTF-8, plain or u8 literals; the manifest converts them to
// the host's GBK once, when it is made. The lower API and Kestrune's own identity write a
// KS_GBK("…") text, which goes as it is. Constant data; safe on any thread.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/gbk_literal.h"

namespace ks {

// The texts of an identity, one kind per field so a build error names the field.
#define KS_IDENTITY_FIELDS(X) X(name) X(author) X(description) X(version) X(reason)
#define KS_IDENTITY_FIELD(field) field,
enum class IdentityField { KS_IDENTITY_FIELDS(KS_IDENTITY_FIELD) };
#undef KS_IDENTITY_FIELD

// clang (14 at least) does not evaluate a consteval constructor that an implicit conversion
// reaches in an aggregate's initializer; there the same check is a diagnose_if per field.
#if __has_attribute(diagnose_if)
#define KS_IDENTITY_FIELD(field)                                                                \
  __attribute__((                                                                               \
      diagnose_if(F == IdentityField::field && gbk_literal::faultOf(literal, N - 1) != nullptr, \
                  #field ": not UTF-8, or a character code page 936 cannot hold", "error")))
#define KS_IDENTITY_TEXT_CHECKS KS_IDENTITY_FIELDS(KS_IDENTITY_FIELD)
#else
#define KS_IDENTITY_TEXT_CHECKS
#endif

// One text of the identity, checked where it is written:
// - a string literal in UTF-8, plain ("PingPong") or u8 (u8"作者"), whose every character
//   code page 936 holds; anything else (an emoji, GBK bytes, a named KS_GBK text) stops the
//   build at the author's line, naming the field (IdentityText<IdentityField::author>) and
//   the fault;
// - a KS_GBK("…") text written right there (an xvalue, base/gbk_literal.h): the host's bytes.
// A field left out is null.
template <IdentityField F>
class IdentityText {
 public:
  constexpr IdentityText() : checked_(true) {}
  template <size_t N>
  consteval IdentityText(const char (&literal)[N])  // NOLINT(google-explicit-constructor)
      KS_IDENTITY_TEXT_CHECKS : narrow_(literal),
                                size_(N - 1) {
    check(literal);
  }
  template <size_t N>
  consteval IdentityText(const char8_t (&literal)[N])  // NOLINT(google-explicit-constructor)
      KS_IDENTITY_TEXT_CHECKS : wide_(literal),
                                size_(N - 1) {
    check(literal);
  }
  template <size_t N>
  consteval IdentityText(const char (&&gbk)[N])  // NOLINT(google-explicit-constructor)
      : narrow_(gbk), size_(N - 1), hostForm_(true), checked_(true) {}

  // False for a field left out.
  constexpr bool given() const { return narrow_ != nullptr || wide_ != nullptr; }
  // True for a KS_GBK text: bytes() is the host's form already.
  constexpr bool hostForm() const { return hostForm_; }
  // The text's bytes as written (UTF-8, or GBK for a KS_GBK text); empty for a field left out.
  std::string_view bytes() const {
    if (wide_ != nullptr) return {reinterpret_cast<const char*>(wide_), size_};
    return narrow_ != nullptr ? std::string_view(narrow_, size_) : std::string_view();
  }

 private:
  // A text with a fault keeps checked_ unset, so the constructor's result is no constant and
  // the build stops at the author's line, showing the object with its fault_.
  template <class Unit, size_t N>
  consteval void check(const Unit (&literal)[N]) {
    fault_ = gbk_literal::faultOf(literal, N - 1);
    if (fault_ == nullptr) checked_ = true;
  }

  const char* narrow_ = nullptr;
  const char8_t* wide_ = nullptr;
  size_t size_ = 0;
  const char* fault_ = nullptr;
  bool hostForm_ = false;
  bool checked_;
};
#undef KS_IDENTITY_TEXT_CHECKS
#undef KS_IDENTITY_FIELD

}  // namespace ks

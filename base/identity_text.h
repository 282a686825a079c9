// The byte texts of a plug-in's identity (plugin/lifecycle.h: its name, author, description,
// version and permission reasons; author/commands.h: a command's reasons), checked where
// they are written: a text with bytes beyond ASCII must be a KS_GBK("…") text right there.
#pragma once

#include <cstddef>

namespace ks {

// The byte texts of an identity, one kind per field so a build error names the field.
#define KS_IDENTITY_FIELDS(X) X(name) X(author) X(description) X(version) X(reason)
#define KS_IDENTITY_FIELD(field) field,
enum class IdentityField { KS_IDENTITY_FIELDS(KS_IDENTITY_FIELD) };
#undef KS_IDENTITY_FIELD

namespace identity_text {
// Never called: the compiler reaches it only while checking an identity text, and the build
// error it gives there reads as the fault, with the field in the template argument.
template <IdentityField F>
void text_outside_ASCII_not_written_with_KS_GBK() {}

template <size_t N>
constexpr bool beyondAscii(const char (&text)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (static_cast<unsigned char>(text[i]) >= 0x80) return true;
  }
  return false;
}
}  // namespace identity_text

// clang (14 at least) does not evaluate a consteval constructor that an implicit conversion
// reaches in an aggregate's initializer; there the same check is a diagnose_if per field.
#if __has_attribute(diagnose_if)
#define KS_IDENTITY_FIELD(field)                                                               \
  __attribute__((diagnose_if(F == IdentityField::field && identity_text::beyondAscii(literal), \
                             #field ": a text outside ASCII not written with KS_GBK(\"...\")", \
                             "error")))
#define KS_IDENTITY_TEXT_CHECKS KS_IDENTITY_FIELDS(KS_IDENTITY_FIELD)
#else
#define KS_IDENTITY_TEXT_CHECKS
#endif

// One GBK text of the identity, checked where it is written: a string literal of ASCII
// characters, or a KS_GBK("…") text written right there (an xvalue, base/gbk_literal.h). A
// literal with any other byte (a UTF-8 "作者") stops the build, naming the field and KS_GBK;
// so does a named text, KS_GBK or not, that holds such bytes (write KS_GBK in the identity
// itself). A field left out is null.
template <IdentityField F>
class IdentityText {
 public:
  constexpr IdentityText() = default;
  template <size_t N>
  consteval IdentityText(const char (&literal)[N])  // NOLINT(google-explicit-constructor)
      KS_IDENTITY_TEXT_CHECKS : text_(literal) {
    if (identity_text::beyondAscii(literal))
      identity_text::text_outside_ASCII_not_written_with_KS_GBK<F>();
  }
  template <size_t N>
  consteval IdentityText(const char (&&gbk)[N])  // NOLINT(google-explicit-constructor)
      : text_(gbk) {}

  // The text (null for a field left out), as a pointer the manifest builder can take the
  // address of.
  constexpr const char* const& bytes() const { return text_; }
  constexpr operator const char*() const { return text_; }  // NOLINT(google-explicit-constructor)

 private:
  const char* text_ = nullptr;
};
#undef KS_IDENTITY_TEXT_CHECKS
#undef KS_IDENTITY_FIELD

}  // namespace ks

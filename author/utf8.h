// UTF-8 at the plug-in author's edge. The host speaks GBK (code page 936); an author writes
// and reads UTF-8, and these helpers convert between the two with owned results, so nothing
// is freed by hand. A null text counts as the empty text everywhere. Thread-safe: nothing is
// shared.
//
// The one rule for a character code page 936 cannot hold (an emoji, most accented Latin
// letters): it goes as the platform's conversion writes it — a best-fit character where
// Windows has one (U+00B2 "²" becomes "2", U+00E2 "â" becomes "a"), otherwise '?' (an emoji,
// two UTF-16 units, becomes "??"). Bytes that are not valid UTF-8 become '?' too. Going the
// other way, bytes that are not valid GBK become '?'. Each conversion can tell that this
// happened: its `lossy` flag is true when converting the result back would not give the
// original text. The JSON reader (author/json.h) goes through UTF-16 and keeps such a
// character; the rule applies once a text goes to the host.
//
// Literals: plain ("ping") and u8 (u8"昵称") literals both hold UTF-8 here; every function
// takes either kind (Utf8View), and every text the layer answers is a Utf8Text, which compares
// with and joins to both kinds as written.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace ks {

// A UTF-8 text passed in: a narrow text ("ping", a std::string) or a char8_t one (u8"昵称",
// a std::u8string). Refers to the caller's bytes; it owns nothing. Usable in constant
// expressions (a command table); null counts as the empty text.
class Utf8View {
 public:
  constexpr Utf8View() = default;
  constexpr Utf8View(const char* s)  // NOLINT(google-explicit-constructor)
      : narrow_(s), size_(s != nullptr ? std::char_traits<char>::length(s) : 0) {}
  constexpr Utf8View(const char8_t* s)  // NOLINT(google-explicit-constructor)
      : wide_(s), size_(s != nullptr ? std::char_traits<char8_t>::length(s) : 0) {}
  constexpr Utf8View(std::string_view s)  // NOLINT(google-explicit-constructor)
      : narrow_(s.data()), size_(s.size()) {}
  constexpr Utf8View(std::u8string_view s)  // NOLINT(google-explicit-constructor)
      : wide_(s.data()), size_(s.size()) {}
  Utf8View(const std::string& s)  // NOLINT(google-explicit-constructor)
      : narrow_(s.data()), size_(s.size()) {}
  Utf8View(const std::u8string& s)  // NOLINT(google-explicit-constructor)
      : wide_(s.data()), size_(s.size()) {}

  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  // The bytes as a narrow view.
  std::string_view view() const;
  std::string str() const { return std::string(view()); }

 private:
  const char* narrow_ = nullptr;
  const char8_t* wide_ = nullptr;
  size_t size_ = 0;
};

// A UTF-8 text the layer answers (a message's text, a host function's text answer, a JSON
// text): a std::string that also compares with and joins to char8_t texts, so u8 literals go
// where plain ones do:
//   message.text() == u8"签到"          name + u8"，你好"          ks::Utf8Text t = u8"…";
// It passes wherever a std::string or a std::string_view goes.
class Utf8Text : public std::string {
 public:
  using std::string::string;
  Utf8Text() = default;
  explicit Utf8Text(std::string s) : std::string(std::move(s)) {}
  Utf8Text(const char8_t* s)  // NOLINT(google-explicit-constructor)
      : std::string(reinterpret_cast<const char*>(s)) {}
  Utf8Text(std::u8string_view s)  // NOLINT(google-explicit-constructor)
      : std::string(reinterpret_cast<const char*>(s.data()), s.size()) {}

  using std::string::operator+=;
  Utf8Text& operator+=(const char8_t* s) {
    append(reinterpret_cast<const char*>(s));
    return *this;
  }
  Utf8Text& operator+=(std::u8string_view s) {
    append(reinterpret_cast<const char*>(s.data()), s.size());
    return *this;
  }

  friend bool operator==(const Utf8Text& a, const char8_t* b) { return a == std::u8string_view(b); }
  friend bool operator==(const Utf8Text& a, std::u8string_view b) {
    return std::string_view(a) ==
           std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
  }
  friend Utf8Text operator+(Utf8Text a, const char8_t* b) { return std::move(a += b); }
  friend Utf8Text operator+(Utf8Text a, std::u8string_view b) { return std::move(a += b); }
  friend Utf8Text operator+(const char8_t* a, const Utf8Text& b) { return joined(a, b); }
  friend Utf8Text operator+(Utf8Text a, const char* b) { return joined(std::move(a), b); }
  friend Utf8Text operator+(const char* a, const Utf8Text& b) { return joined(a, b); }
  friend Utf8Text operator+(Utf8Text a, const Utf8Text& b) { return joined(std::move(a), b); }

 private:
  static Utf8Text joined(Utf8Text a, std::string_view b) {
    a.append(b);
    return a;
  }
};

// A host text made by toHostText: GBK bytes and a NUL, owned. c_str() is what a host
// function takes; it lives as long as the HostText.
class HostText {
 public:
  HostText() = default;
  const char* c_str() const { return bytes_.c_str(); }
  std::string_view view() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // True when a character had no code and went as a best fit or '?' (see the rule above).
  bool lossy() const { return lossy_; }
  // A new plug-in text (process heap, base/text.h) with the same bytes, for an answer the
  // host receives and the library frees (a plug-in message's reply). Never null.
  char* copyToHeap() const;

 private:
  friend HostText toHostText(Utf8View utf8, bool* lossy);
  std::string bytes_;
  bool lossy_ = false;
};

// The UTF-8 form of a host text (GBK). Null gives "". *lossy (when given) says whether a
// byte was not valid GBK and became '?'.
Utf8Text toUtf8(const char* hostText, bool* lossy = nullptr);
Utf8Text toUtf8(std::string_view hostText, bool* lossy = nullptr);
// As toUtf8, for a plug-in text the caller owns (a JSON class's GetText, TextBuilder::take):
// converts it and frees it. Null gives "".
Utf8Text takeUtf8(char* hostText, bool* lossy = nullptr);

// The host form (GBK) of a UTF-8 text, with the rule above for what GBK cannot hold; the
// result's lossy() says whether it applied, and so does *lossy when given.
HostText toHostText(Utf8View utf8, bool* lossy = nullptr);

// One UTF-8 text of the pieces in order: texts (anything a Utf8View takes) and integers
// (written in decimal, a minus sign when negative; account and group numbers).
//   ks::concat(u8"你的昵称：", name, u8"（", account, u8"）")
template <class T>
concept Utf8Piece = std::convertible_to<const T&, Utf8View> ||
    (std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
     !std::same_as<T, char8_t>);

template <Utf8Piece... Pieces>
Utf8Text concat(const Pieces&... pieces);

}  // namespace ks

#include "author/detail/utf8.h"  // IWYU pragma: export

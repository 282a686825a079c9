// Plug-in texts: NUL-terminated GBK byte strings on the process default heap, the form
// of every text that crosses the host boundary. Helpers here never return null; running
// out of memory is a fatal error (error report). Thread-safe: nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ks {

// The one static empty text. Returned by several exports; never freed (textFree ignores it).
extern const char kSharedEmptyText[1];

// A new copy of s (null counts as empty). Free with textFree.
char* textCopy(const char* s);
// A new text of the first n bytes of s plus a NUL.
char* textCopyN(const char* s, size_t n);
// Frees a text from the process heap; null and kSharedEmptyText are ignored.
void textFree(const char* s);
// Length in bytes; null gives 0.
size_t textLength(const char* s);
// Byte-for-byte equality; null equals "".
bool textEquals(const char* a, const char* b);
// Decimal text of v (a minus sign when negative).
char* textFromInt64(int64_t v);
// Leading blanks, optional sign, decimal digits up to the first other character;
// no digits gives 0. Null counts as empty.
int64_t textToInt64(const char* s);
int32_t textToInt32(const char* s);

// Process-heap bytes: a new zeroed block of n bytes; fatal when memory runs out.
void* heapAllocZero(size_t n);
void heapFree(void* p);

// Owns one plug-in text and frees it on destruction.
class HeapText {
 public:
  HeapText() = default;
  explicit HeapText(char* s) : s_(s) {}
  HeapText(HeapText&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  HeapText& operator=(HeapText&& o) noexcept {
    if (this != &o) {
      textFree(s_);
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }
  HeapText(const HeapText&) = delete;
  HeapText& operator=(const HeapText&) = delete;
  ~HeapText() { textFree(s_); }

  const char* get() const { return s_ ? s_ : ""; }
  const char* raw() const { return s_; }
  bool empty() const { return s_ == nullptr || *s_ == 0; }
  size_t size() const { return textLength(s_); }
  std::string_view view() const { return std::string_view(get(), size()); }
  char* release() {
    char* s = s_;
    s_ = nullptr;
    return s;
  }

 private:
  char* s_ = nullptr;
};

// Builds a text by appending; take() hands the result over as a plug-in text.
class TextBuilder {
 public:
  TextBuilder() = default;
  TextBuilder(const TextBuilder&) = delete;
  TextBuilder& operator=(const TextBuilder&) = delete;
  ~TextBuilder() { heapFree(buf_); }

  TextBuilder& append(std::string_view s);
  TextBuilder& append(const char* s) { return append(std::string_view(s ? s : "")); }
  TextBuilder& append(char c) { return append(std::string_view(&c, 1)); }
  TextBuilder& appendInt(int64_t v);
  // s as the content of a JSON string: \ " CR LF written \\ \" \r \n, nothing else
  // escaped; a double-byte character is copied whole.
  TextBuilder& appendJsonEscaped(std::string_view s);
  size_t size() const { return len_; }
  std::string_view view() const { return std::string_view(buf_ ? buf_ : "", len_); }
  // The text so far as a new plug-in text; the builder is empty afterwards.
  char* take();

 private:
  void reserve(size_t extra);
  char* buf_ = nullptr;
  size_t len_ = 0;
  size_t cap_ = 0;
};

}  // namespace ks

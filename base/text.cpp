/*
 * Allocation, copying, number conversion and building of plug-in texts on the process heap.
 * Allocations go through heapAllocZero, which ends the process on failure, so callers get no null
 * to check. A text from textCopy, textFromInt64 or TextBuilder::take belongs to the caller and
 * goes back through textFree.
 */
#include "base/text.h"

#include <charconv>
#include <cstring>

#include "base/error_report.h"
#include "base/gbk_text.h"
#include "platform/platform.h"

namespace ks {

const char kSharedEmptyText[1] = {0};

void* heapAllocZero(size_t n) {
  void* p = plat::HeapAlloc(plat::GetProcessHeap(), plat::kHeapZeroMemory, n);
  if (p == nullptr) fatalOutOfMemory(n);
  return p;
}

void heapFree(void* p) {
  if (p != nullptr) plat::HeapFree(plat::GetProcessHeap(), 0, p);
}

char* textCopyN(const char* s, size_t n) {
  // The zeroed extra byte is the terminating NUL.
  char* t = static_cast<char*>(heapAllocZero(n + 1));
  if (n) memcpy(t, s, n);
  return t;
}

char* textCopy(const char* s) {
  return textCopyN(s ? s : "", textLength(s));
}

void textFree(const char* s) {
  // kSharedEmptyText is a static array, not a heap block, so it must not reach HeapFree.
  if (s != nullptr && s != kSharedEmptyText) heapFree(const_cast<char*>(s));
}

size_t textLength(const char* s) {
  return s ? strlen(s) : 0;
}

bool textEquals(const char* a, const char* b) {
  return strcmp(a ? a : "", b ? b : "") == 0;
}

char* textFromInt64(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return textCopyN(buf, static_cast<size_t>(r.ptr - buf));
}

int64_t textToInt64(const char* s) {
  if (s == nullptr) return 0;
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == '\v' || *s == '\f') s++;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = *s++ == '-';
  // Unsigned arithmetic makes too many digits wrap modulo 2^64 instead of overflowing; without
  // digits the result is 0.
  uint64_t v = 0;
  for (; *s >= '0' && *s <= '9'; s++) v = v * 10 + static_cast<uint64_t>(*s - '0');
  return static_cast<int64_t>(neg ? 0 - v : v);
}

int32_t textToInt32(const char* s) {
  // Keeps the low 32 bits: 4294967297 becomes 1.
  return static_cast<int32_t>(textToInt64(s));
}

TextBuilder& TextBuilder::appendJsonEscaped(std::string_view s) {
  // One pass gives the same text as replacing \ first, then ", then CR, then LF.
  for (std::string_view ch : ks::GbkChars(s)) {
    // A second byte can equal a backslash (5C), so a pair is copied whole and never escaped.
    if (ch.size() == 2) {
      append(ch);
      continue;
    }
    switch (ch[0]) {
      case '\\':
        append("\\\\");
        break;
      case '"':
        append("\\\"");
        break;
      case '\r':
        append("\\r");
        break;
      case '\n':
        append("\\n");
        break;
      default:
        append(ch);
    }
  }
  return *this;
}

void TextBuilder::reserve(size_t extra) {
  // The extra byte is for the NUL: with 60 bytes held, adding 10 needs 71, so 64 grows to 128.
  if (len_ + extra + 1 <= cap_) return;
  size_t cap = cap_ ? cap_ : 64;
  while (cap < len_ + extra + 1) cap = cap * 2;
  char* b = static_cast<char*>(heapAllocZero(cap));
  if (len_) memcpy(b, buf_, len_);
  heapFree(buf_);
  buf_ = b;
  cap_ = cap;
}

TextBuilder& TextBuilder::append(std::string_view s) {
  // This may free the old buffer, so s must not point into it.
  reserve(s.size());
  if (!s.empty()) memcpy(buf_ + len_, s.data(), s.size());
  len_ += s.size();
  buf_[len_] = 0;
  return *this;
}

TextBuilder& TextBuilder::appendInt(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return append(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

char* TextBuilder::take() {
  // An unused builder still yields an allocated empty text; afterwards the builder is empty and
  // can be used again.
  char* t = buf_ ? buf_ : textCopyN("", 0);
  buf_ = nullptr;
  len_ = cap_ = 0;
  return t;
}

}  // namespace ks

#include "author/utf8.h"

#include <limits>

#include "author/utf16_units.h"
#include "base/error_report.h"
#include "base/text.h"
#include "platform/platform.h"

namespace ks {

namespace {

// The UTF-16 units of n bytes in the code page (invalid input as the platform replaces it).
std::u16string decode(unsigned codePage, const char* bytes, size_t n) {
  if (n == 0) return std::u16string();
  if (n > static_cast<size_t>(std::numeric_limits<int>::max())) fatalOutOfMemory(n);
  const int len = static_cast<int>(n);
  const int units = plat::MultiByteToWideChar(codePage, 0, bytes, len, nullptr, 0);
  std::u16string out(static_cast<size_t>(units), u'\0');
  if (units > 0) plat::MultiByteToWideChar(codePage, 0, bytes, len, out.data(), units);
  return out;
}

// The bytes of n units in the code page (for 936 with best fits and '?').
std::string encode(unsigned codePage, const char16_t* units, size_t n) {
  if (n == 0) return std::string();
  if (n > static_cast<size_t>(std::numeric_limits<int>::max())) fatalOutOfMemory(n);
  const int len = static_cast<int>(n);
  const int bytes =
      plat::WideCharToMultiByte(codePage, 0, units, len, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  if (bytes > 0) {
    plat::WideCharToMultiByte(codePage, 0, units, len, out.data(), bytes, nullptr, nullptr);
  }
  return out;
}

std::string encode(unsigned codePage, const std::u16string& units) {
  return encode(codePage, units.data(), units.size());
}

}  // namespace

std::u16string utf16Of(std::string_view utf8) {
  return decode(plat::kCodePageUtf8, utf8.data(), utf8.size());
}

std::string utf8Of(const char16_t* units, size_t n) {
  return encode(plat::kCodePageUtf8, units, n);
}

std::string_view Utf8View::view() const {
  if (wide_ != nullptr) return std::string_view(reinterpret_cast<const char*>(wide_), size_);
  return narrow_ != nullptr ? std::string_view(narrow_, size_) : std::string_view();
}

char* HostText::copyToHeap() const {
  return textCopyN(bytes_.data(), bytes_.size());
}

std::string toUtf8(const char* hostText, bool* lossy) {
  return toUtf8(hostText != nullptr ? std::string_view(hostText) : std::string_view(), lossy);
}

std::string toUtf8(std::string_view hostText, bool* lossy) {
  const std::u16string units = decode(plat::kCodePageGbk, hostText.data(), hostText.size());
  // Valid GBK comes back byte for byte; a replaced byte does not.
  if (lossy != nullptr) *lossy = encode(plat::kCodePageGbk, units) != hostText;
  return encode(plat::kCodePageUtf8, units);
}

std::string takeUtf8(char* hostText, bool* lossy) {
  std::string out = toUtf8(hostText, lossy);
  textFree(hostText);
  return out;
}

HostText toHostText(Utf8View utf8, bool* lossy) {
  const std::string_view in = utf8.view();
  const std::u16string units = decode(plat::kCodePageUtf8, in.data(), in.size());
  HostText out;
  out.bytes_ = encode(plat::kCodePageGbk, units);
  // A best fit or a '?' reads back as another character; invalid UTF-8 was U+FFFD, which
  // GBK lacks.
  out.lossy_ = decode(plat::kCodePageGbk, out.bytes_.data(), out.bytes_.size()) != units;
  if (lossy != nullptr) *lossy = out.lossy_;
  return out;
}

namespace utf8_detail {

void appendDecimal(std::string& out, int64_t v) {
  out += std::to_string(v);
}
void appendDecimal(std::string& out, uint64_t v) {
  out += std::to_string(v);
}

}  // namespace utf8_detail

}  // namespace ks

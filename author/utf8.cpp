#include "author/utf8.h"

#include "base/code_page.h"
#include "base/text.h"
#include "platform/platform.h"

namespace ks {

std::string_view Utf8View::view() const {
  if (wide_ != nullptr) return std::string_view(reinterpret_cast<const char*>(wide_), size_);
  return narrow_ != nullptr ? std::string_view(narrow_, size_) : std::string_view();
}

char* HostText::copyToHeap() const {
  return textCopyN(bytes_.data(), bytes_.size());
}

Utf8Text toUtf8(const char* hostText, bool* lossy) {
  return toUtf8(hostText != nullptr ? std::string_view(hostText) : std::string_view(), lossy);
}

Utf8Text toUtf8(std::string_view hostText, bool* lossy) {
  const std::u16string units = fromCodePage(plat::kCodePageGbk, hostText);
  // Valid GBK comes back byte for byte; a replaced byte does not.
  if (lossy != nullptr) *lossy = toCodePage(plat::kCodePageGbk, units) != hostText;
  return Utf8Text(toCodePage(plat::kCodePageUtf8, units));
}

Utf8Text takeUtf8(char* hostText, bool* lossy) {
  Utf8Text out = toUtf8(hostText, lossy);
  textFree(hostText);
  return out;
}

HostText toHostText(Utf8View utf8, bool* lossy) {
  const std::u16string units = fromCodePage(plat::kCodePageUtf8, utf8.view());
  HostText out;
  out.bytes_ = toCodePage(plat::kCodePageGbk, units);
  // A best fit or a '?' reads back as another character; invalid UTF-8 was U+FFFD, which
  // GBK lacks.
  out.lossy_ = fromCodePage(plat::kCodePageGbk, out.bytes_) != units;
  if (lossy != nullptr) *lossy = out.lossy_;
  return out;
}

namespace utf8_detail {

std::string hostBytes(Utf8View utf8) {
  return toCodePage(plat::kCodePageGbk, fromCodePage(plat::kCodePageUtf8, utf8.view()));
}

}  // namespace utf8_detail

}  // namespace ks

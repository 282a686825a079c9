#include "base/code_page.h"

#include <limits>

#include "base/error_report.h"
#include "platform/platform.h"

namespace ks {

namespace {

// The length as the platform's conversions take it.
int platformLength(size_t n) {
  if (n > static_cast<size_t>(std::numeric_limits<int>::max())) fatalOutOfMemory(n);
  return static_cast<int>(n);
}

}  // namespace

std::u16string fromCodePage(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  const int len = platformLength(bytes.size());
  const int units = plat::MultiByteToWideChar(codePage, 0, bytes.data(), len, nullptr, 0);
  if (units <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(units), u'\0');
  plat::MultiByteToWideChar(codePage, 0, bytes.data(), len, out.data(), units);
  return out;
}

std::string toCodePage(unsigned codePage, std::u16string_view units) {
  if (units.empty()) return std::string();
  const int len = platformLength(units.size());
  const int bytes =
      plat::WideCharToMultiByte(codePage, 0, units.data(), len, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  plat::WideCharToMultiByte(codePage, 0, units.data(), len, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace ks

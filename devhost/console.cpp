#include "devhost/console.h"

#include <cstdarg>
#include <string>

#include "platform/platform.h"

namespace ks {

namespace devhost {

void writeText(FILE* f, std::string_view text) {
  if (f == nullptr) return;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); i++) {
    // An LF after a CR is left inside the pending span, so the pair goes out unchanged.
    if (text[i] != '\n' || (i > 0 && text[i - 1] == '\r')) continue;
    fwrite(text.data() + start, 1, i - start, f);
    fputs(plat::kLineEnd, f);
    start = i + 1;
  }
  fwrite(text.data() + start, 1, text.size() - start, f);
  fflush(f);
}

void vprint(FILE* f, const char* prefix, const char* format, va_list args) {
  if (f == nullptr) return;
  char inPlace[kInPlace];
  const int p = snprintf(inPlace, sizeof inPlace, "%s", prefix);
  const size_t at = p > 0 ? static_cast<size_t>(p) : 0;
  va_list again;
  va_copy(again, args);
  const int n =
      at < sizeof inPlace ? vsnprintf(inPlace + at, sizeof inPlace - at, format, args) : -1;
  if (n >= 0 && at + static_cast<size_t>(n) < sizeof inPlace) {
    writeText(f, std::string_view(inPlace, at + static_cast<size_t>(n)));
  } else if (n >= 0) {
    std::string text(prefix);
    text.resize(at + static_cast<size_t>(n));
    vsnprintf(text.data() + at, static_cast<size_t>(n) + 1, format, again);
    writeText(f, text);
  }
  va_end(again);
}

void print(FILE* f, const char* format, ...) {
  va_list a;
  va_start(a, format);
  vprint(f, "", format, a);
  va_end(a);
}

}  // namespace devhost

}  // namespace ks

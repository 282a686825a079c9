/*
 * Writes text to a stdio stream with line ends converted to the system's. print formats into a
 * string first and hands it to writeText, so both share the same conversion and the flush at the
 * end.
 */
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

void print(FILE* f, const char* format, ...) {
  if (f == nullptr) return;
  va_list a;
  va_start(a, format);
  va_list b;
  // The measuring vsnprintf uses up its argument list, so the second pass needs its own copy.
  va_copy(b, a);
  int n = vsnprintf(nullptr, 0, format, a);
  va_end(a);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) vsnprintf(text.data(), text.size() + 1, format, b);
  va_end(b);
  writeText(f, text);
}

}  // namespace devhost

}  // namespace ks

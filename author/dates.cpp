#include "author/dates.h"

#include <cstdio>

#include "author/clock.h"

namespace ks {

Utf8Text CalendarDay::text() const {
  char out[32];
  std::snprintf(out, sizeof out, "%04ld-%02ld-%02ld", static_cast<long>(year()),
                static_cast<long>(month()), static_cast<long>(day()));
  return Utf8Text(out);
}

Utf8Text LocalTime::text() const {
  char out[16];
  std::snprintf(out, sizeof out, " %02ld:%02ld:%02ld", static_cast<long>(hour),
                static_cast<long>(minute), static_cast<long>(second));
  return day.text() + out;
}

LocalTime localTime() {
  return LocalTime::fromLocalMs(localNowMs());
}

CalendarDay today() {
  return localTime().day;
}

}  // namespace ks

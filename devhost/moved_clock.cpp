#include "devhost/moved_clock.h"

#include <atomic>
#include <cstdio>

#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

// OLE automation dates count days from 1899-12-30; 1970-01-01 is day 25569.
constexpr int64_t kOleDay1970 = 25569;

int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The date of a day since 1970-01-01, in the platform's calendar.
bool dateOfDay(int64_t day, plat::SystemTime* st) {
  return plat::VariantTimeToSystemTime(static_cast<double>(day + kOleDay1970), st) != 0;
}

// Digits at text[at…at+n) as a number; false when one is no digit.
bool digits(const std::string& text, size_t at, size_t n, int* v) {
  if (at + n > text.size()) return false;
  *v = 0;
  for (size_t i = at; i < at + n; i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    *v = *v * 10 + (text[i] - '0');
  }
  return true;
}

std::atomic<int64_t> gNow{0};
std::atomic<bool> gMoved{false};
std::atomic<ClockSettle> gSettle{nullptr};

int64_t KS_STDCALL linkNow() {
  return gNow.load();
}

void KS_STDCALL linkAttach(ClockSettle settle) {
  gSettle.store(settle);
}

const ClockLink kLink = {sizeof(ClockLink), &linkNow, &linkAttach};

}  // namespace

bool readDateTime(const std::string& text, int64_t* ms) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() != 16 && text.size() != 19) return false;
  if (!digits(text, 0, 4, &year) || text[4] != '-' || !digits(text, 5, 2, &month) ||
      text[7] != '-' || !digits(text, 8, 2, &day) || (text[10] != ' ' && text[10] != 'T') ||
      !digits(text, 11, 2, &hour) || text[13] != ':' || !digits(text, 14, 2, &minute)) {
    return false;
  }
  if (text.size() == 19 && (text[16] != ':' || !digits(text, 17, 2, &second))) return false;
  if (year < 1970 || hour > 23 || minute > 59 || second > 59 || month < 1 || month > 12 ||
      day < 1) {
    return false;
  }
  const plat::SystemTime date = {static_cast<uint16_t>(year),
                                 static_cast<uint16_t>(month),
                                 0,
                                 static_cast<uint16_t>(day),
                                 0,
                                 0,
                                 0,
                                 0};
  double ole = 0;
  plat::SystemTime back{};
  // The platform rolls a day past the month's end over: the date must come back as written.
  if (plat::SystemTimeToVariantTime(&date, &ole) == 0 ||
      !dateOfDay(static_cast<int64_t>(ole) - kOleDay1970, &back) || back.wYear != year ||
      back.wMonth != month || back.wDay != day) {
    return false;
  }
  *ms = (static_cast<int64_t>(ole) - kOleDay1970) * kDayMs + hour * kHourMs + minute * kMinuteMs +
        second * kSecondMs;
  return true;
}

std::string dateTimeText(int64_t ms) {
  const int64_t day = floorDiv(ms, kDayMs);
  const int64_t inDay = ms - day * kDayMs;
  plat::SystemTime st{};
  if (!dateOfDay(day, &st)) return std::to_string(ms) + " ms";
  char text[40];
  const int n = snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth,
                         st.wDay, static_cast<unsigned>(inDay / kHourMs),
                         static_cast<unsigned>(inDay / kMinuteMs % 60),
                         static_cast<unsigned>(inDay / kSecondMs % 60));
  if (inDay % kSecondMs != 0 && n > 0) {
    snprintf(text + n, sizeof text - n, ".%03u", static_cast<unsigned>(inDay % kSecondMs));
  }
  return text;
}

bool readDuration(const std::string& text, int64_t* ms, std::string* error) {
  struct Unit {
    char letter;
    int64_t ms;
  };
  static constexpr Unit kUnits[] = {
      {'d', kDayMs}, {'h', kHourMs}, {'m', kMinuteMs}, {'s', kSecondMs}};
  const std::string form =
      " (DURATION is NUMBER UNIT, one or more, the units d h m s in that "
      "order: 10m, 90s, 1h30m, 1d)";
  int64_t total = 0;
  size_t unit = 0;  // the first unit still allowed
  size_t i = 0;
  while (i < text.size()) {
    int64_t n = 0;
    const size_t first = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= kLongestAdvanceMs) {
      n = n * 10 + (text[i++] - '0');
    }
    if (i == first || i == text.size()) {
      *error = "not a duration: " + text + form;
      return false;
    }
    while (unit < std::size(kUnits) && kUnits[unit].letter != text[i]) unit++;
    if (unit == std::size(kUnits)) {
      *error = "not a duration: " + text + form;
      return false;
    }
    total += n > kLongestAdvanceMs ? kLongestAdvanceMs + 1 : n * kUnits[unit++].ms;
    if (total > kLongestAdvanceMs) {
      *error = "the duration " + text + " is longer than 366d";
      return false;
    }
    i++;
  }
  if (total == 0) {
    *error = text.empty() ? "not a duration: " + text + form
                          : "the duration " + text + " is no time: the clock would not move";
    return false;
  }
  *ms = total;
  return true;
}

bool readTimeOfDay(const std::string& text, int64_t* ms, std::string* error) {
  int hour = 0, minute = 0;
  if (text.size() != 5 || !digits(text, 0, 2, &hour) || text[2] != ':' ||
      !digits(text, 3, 2, &minute) || hour > 23 || minute > 59) {
    *error = "not a time of day: " + text + " (HH:MM, 00:00 to 23:59)";
    return false;
  }
  *ms = hour * kHourMs + minute * kMinuteMs;
  return true;
}

int64_t nextTimeOfDay(int64_t nowMs, int64_t timeOfDayMs) {
  const int64_t at = floorDiv(nowMs, kDayMs) * kDayMs + timeOfDayMs;
  return at > nowMs ? at : at + kDayMs;
}

std::vector<int64_t> clockStops(int64_t from, int64_t to) {
  std::vector<int64_t> stops;
  if (to <= from) return stops;
  int64_t step = kSecondMs;
  for (int64_t s : {kSecondMs, kMinuteMs, kHourMs, kDayMs}) {
    step = s;
    if ((to - from) / s <= kMostClockStops) break;
  }
  for (int64_t at = (floorDiv(from, step) + 1) * step; at < to; at += step) stops.push_back(at);
  stops.push_back(to);
  return stops;
}

void resetClock(int64_t startMs) {
  gNow.store(startMs);
  gMoved.store(false);
  gSettle.store(nullptr);
}

int64_t clockNow() {
  return gNow.load();
}

void setClock(int64_t ms) {
  gNow.store(ms);
  gMoved.store(true);
}

bool clockMoved() {
  return gMoved.load();
}

const ClockLink* clockLinkForPlugin() {
  return &kLink;
}

ClockSettle attachedSettle() {
  return gSettle.load();
}

void dropSettle() {
  gSettle.store(nullptr);
}

}  // namespace devhost

}  // namespace ks

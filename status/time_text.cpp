/*
 * Turns process start times, the local clock and variant dates (days as a double, the time of day
 * as the fraction) into GBK texts, and start texts back into dates. A start time travels from
 * FILETIME through local time to a variant date, then to digits that startTextToDate can parse
 * again; durationText takes the difference of two such dates. Conversions go through
 * plat::SystemTime and succeed only on a result of 1. The one shared state is the replaceable
 * clock behind localNow. Returned texts are new ones.
 */
#include "status/time_text.h"

#include <atomic>
#include <cmath>

#include "base/gbk_literal.h"
#include "base/text.h"

namespace ks {

namespace {

constexpr auto& kYear = KS_GBK("年");
constexpr auto& kMonth = KS_GBK("月");
constexpr auto& kDay = KS_GBK("日");
constexpr auto& kHour = KS_GBK("时");
constexpr auto& kMinute = KS_GBK("分");
constexpr auto& kSecond = KS_GBK("秒");
constexpr auto& kDays = KS_GBK("天");

constexpr int kFormatBuffer = 50;

// Null selects the system clock. The release store and acquire load let one thread replace the
// clock while others read it.
std::atomic<LocalClock> gClock{nullptr};

bool isLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// m must be 1 to 12, as it indexes the table; startTextToDate checks the month before calling.
// February 2000 gives 29, February 1900 gives 28.
int daysInMonth(int y, int m) {
  static const int kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDaysIn[m - 1];
}

// Reads up to maxDigits decimal digits at *p; false when there is none.
bool readGroup(const char*& p, int maxDigits, int* value) {
  // At most four digits are asked for, so v cannot overflow.
  int v = 0, n = 0;
  while (n < maxDigits && *p >= '0' && *p <= '9') {
    v = v * 10 + (*p - '0');
    ++p;
    ++n;
  }
  *value = v;
  return n > 0;
}

// Skips one separator between digit groups, if one stands at *p.
void skipSeparator(const char*& p) {
  if (*p == '-' || *p == '.' || *p == '/' || *p == ':') {
    ++p;
    return;
  }
  for (const char* word : {kYear, kMonth, kDay, kHour, kMinute, kSecond}) {
    // Each unit word is two GBK bytes. At the end of the text the first comparison fails, so the
    // byte after the terminator is not read.
    if (p[0] == word[0] && p[1] == word[1]) {
      p += 2;
      return;
    }
  }
}

// The part of a GetDateFormatA / GetTimeFormatA result: the buffer's text, empty on failure.
template <typename Formatter>
void appendFormatted(TextBuilder& out, const char* picture, Formatter format) {
  // Pictures under three bytes add nothing: "HH" is skipped, "hhmmss" is formatted.
  if (textLength(picture) < 3) return;
  char buf[kFormatBuffer] = {};
  format(picture, buf);
  buf[kFormatBuffer - 1] = 0;
  out.append(static_cast<const char*>(buf));
}

void appendNumberUnit(TextBuilder& out, int64_t value, const char* unit) {
  out.appendInt(value).append(unit);
}

}  // namespace

// A pid of 0 means this process. The result is 14 digits without separators, such as
// 20240305143007 for 5 March 2024, 14:30:07.
char* processStartText(int32_t pid) {
  plat::FileTime creation{}, exit{}, kernel{}, user{};
  plat::Handle process =
      pid == 0 ? plat::GetCurrentProcess()
               : plat::OpenProcess(plat::kProcessAllAccess, false, static_cast<uint32_t>(pid));
  plat::GetProcessTimes(process, &creation, &exit, &kernel, &user);
  // For pid 0 this is the current-process pseudo handle, on which closing has no effect.
  plat::CloseHandle(process);
  double d = fileTimeToLocalDate(creation);
  return formatDateTime(d, "yyyyMMdd", "hhmmss", true);
}

double fileTimeToLocalDate(const plat::FileTime& ft) {
  plat::FileTime local{};
  plat::SystemTime st{};
  double d = 0.0;
  plat::FileTimeToLocalFileTime(&ft, &local);
  plat::FileTimeToSystemTime(&local, &st);
  if (plat::SystemTimeToVariantTime(&st, &d) != 1) d = 0.0;
  return d;
}

char* formatDateTime(double d, const char* dateFormat, const char* timeFormat, bool force24) {
  plat::SystemTime st{};
  if (plat::VariantTimeToSystemTime(d, &st) != 1) return textCopy("");
  TextBuilder out;
  appendFormatted(out, dateFormat, [&](const char* picture, char* buf) {
    plat::GetDateFormatA(0, 0, &st, picture, buf, kFormatBuffer);
  });
  appendFormatted(out, timeFormat, [&](const char* picture, char* buf) {
    plat::GetTimeFormatA(0, force24 ? plat::kTimeForce24HourFormat : 0, &st, picture, buf,
                         kFormatBuffer);
  });
  return out.take();
}

// Groups take at most 4, 2, 2, 2, 2 and 2 digits, so both 20240305143007 and 2024-3-5 14:30 style
// fields are split by width or separator, but a blank is no separator and ends the parse. Missing
// time fields count as 0; unusable text gives kMinDateTime.
double startTextToDate(const char* text) {
  const char* p = text ? text : "";
  int parts[6] = {0, 0, 0, 0, 0, 0};  // year, month, day, hour, minute, second
  static const int kMaxDigits[6] = {4, 2, 2, 2, 2, 2};
  int read = 0;
  for (; read < 6; ++read) {
    if (!readGroup(p, kMaxDigits[read], &parts[read])) break;
    skipSeparator(p);
  }
  const int y = parts[0], mo = parts[1], d = parts[2];
  const int h = parts[3], mi = parts[4], s = parts[5];
  // The whole text must be consumed and at least the date read. The month test has to precede
  // daysInMonth, which relies on it.
  bool valid = *p == 0 && read >= 3 && y >= 100 && mo >= 1 && mo <= 12 && d >= 1 &&
               d <= daysInMonth(y, mo) && h <= 23 && mi <= 59 && s <= 59;
  if (!valid) return kMinDateTime;
  plat::SystemTime st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  st.wSecond = static_cast<uint16_t>(s);
  double date = 0.0;
  if (plat::SystemTimeToVariantTime(&st, &date) != 1) return kMinDateTime;
  return date;
}

char* durationText(double t1, double t2) {
  // Whole seconds of the span. The small addend keeps a whole number of seconds from
  // landing just below itself through floating-point error. The count is kept in 64 bits:
  // spans between accepted date-times reach 3.1e11 seconds.
  int64_t s = 0;
  if (t1 != t2) {
    // The order of the two dates does not matter. The addend is about 6 microseconds, too small to
    // round a real fraction up to the next second.
    double seconds = std::fabs(t1 - t2) * 86400.0 + 1.0 / 172800.0;
    s = seconds < 9.2e18 ? static_cast<int64_t>(seconds) : 0;
  }
  // 90061 seconds split into 1 day, 1 hour, 1 minute and 1 second. Zero parts are left out, so
  // 3605 gives 1时5秒 and equal dates give no parts.
  const int64_t days = s / 86400;
  const int64_t hours = s % 86400 / 3600;
  const int64_t minutes = s % 3600 / 60;
  const int64_t secs = s % 60;
  TextBuilder out;
  if (days != 0) appendNumberUnit(out, days, kDays);
  if (hours != 0) appendNumberUnit(out, hours, kHour);
  if (minutes != 0) appendNumberUnit(out, minutes, kMinute);
  if (secs != 0) appendNumberUnit(out, secs, kSecond);
  return out.take();
}

char* dateTimeText(double d) {
  plat::SystemTime st{};
  if (plat::VariantTimeToSystemTime(d, &st) != 1) return textCopy("");
  TextBuilder out;
  appendNumberUnit(out, st.wYear, kYear);
  appendNumberUnit(out, st.wMonth, kMonth);
  appendNumberUnit(out, st.wDay, kDay);
  // Only trailing zero units are dropped, unlike in durationText: 14:00:05 keeps its 0分, 14:30:00
  // ends at the minutes, and midnight shows the date alone.
  if (st.wSecond != 0) {
    appendNumberUnit(out, st.wHour, kHour);
    appendNumberUnit(out, st.wMinute, kMinute);
    appendNumberUnit(out, st.wSecond, kSecond);
  } else if (st.wMinute != 0) {
    appendNumberUnit(out, st.wHour, kHour);
    appendNumberUnit(out, st.wMinute, kMinute);
  } else if (st.wHour != 0) {
    appendNumberUnit(out, st.wHour, kHour);
  }
  return out.take();
}

double localNow() {
  plat::SystemTime st{};
  LocalClock clock = gClock.load(std::memory_order_acquire);
  if (clock != nullptr) {
    clock(&st);
  } else {
    plat::GetLocalTime(&st);
  }
  // Dates from here carry whole seconds, like the start texts they are compared with.
  st.wMilliseconds = 0;
  double d = 0.0;
  if (plat::SystemTimeToVariantTime(&st, &d) != 1) d = 0.0;
  return d;
}

void setLocalClock(LocalClock clock) {
  gClock.store(clock, std::memory_order_release);
}

}  // namespace ks

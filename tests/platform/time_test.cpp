// Process times and the time conversions of the platform layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/platform.h"

namespace ks {

namespace {

using plat::SystemTime;

// Narrows the parts without checking them, so that impossible dates such as month 13 or day 0
// reach the functions under test. wDayOfWeek stays 0 whatever the date is.
SystemTime makeTime(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
  SystemTime st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  st.wSecond = static_cast<uint16_t>(s);
  st.wMilliseconds = static_cast<uint16_t>(ms);
  return st;
}

// Gives the time as one text, so that a mismatch shows all its parts at once. The day of the week
// is left out and has to be compared separately.
std::string fields(const SystemTime& st) {
  char buf[64];
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay,
           st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  return buf;
}

// The whole part counts days from 30 December 1899 and the size of the fraction is the time of
// day, also for negative dates. So -1.25 is one day back at 06:00, and -0.5 is the same moment as
// 0.5. The two null rows lie one day outside the years 100 to 9999.
TEST(OleDate, ToSystemTime) {
  const double second = 1.0 / 86400;
  struct Row {
    double date;
    const char* time;  // null: the conversion fails
    int dayOfWeek;     // -1: not checked
  } rows[] = {
      {0.0, "1899-12-30 00:00:00.000", 6},
      {2.5, "1900-01-01 12:00:00.000", 1},
      {-1.25, "1899-12-29 06:00:00.000", 5},  // the day counts down, the time of day up
      {-0.5, "1899-12-30 12:00:00.000", 6},
      {0.4 * second, "1899-12-30 00:00:00.000", 6},  // nearest second
      {0.6 * second, "1899-12-30 00:00:01.000", 6},
      {45293.0 + 36007 * second, "2024-01-02 10:00:07.000", 2},
      {0.99999999999, "1899-12-31 00:00:00.000", -1},  // rounding carries into the next day
      {-1.9999999999, "1899-12-30 00:00:00.000", -1},
      {-657434.0, "0100-01-01 00:00:00.000", 5},
      {-657434.5, "0100-01-01 12:00:00.000", 5},
      {2958465.0, "9999-12-31 00:00:00.000", 5},
      {-657435.0, nullptr, 0},
      {2958466.0, nullptr, 0},
  };
  for (const Row& r : rows) {
    SystemTime st{};
    int ok = plat::VariantTimeToSystemTime(r.date, &st);
    EXPECT_EQ(ok, r.time != nullptr ? 1 : 0) << r.date;
    // A failed conversion has no fields to compare, and a null expected text must not reach the
    // string comparison below.
    if (!ok || r.time == nullptr) continue;
    EXPECT_EQ(fields(st), r.time) << r.date;
    if (r.dayOfWeek >= 0) {
      EXPECT_EQ(st.wDayOfWeek, r.dayOfWeek) << r.date;
    }
  }
}

TEST(OleDate, FromSystemTime) {
  const double second = 1.0 / 86400;
  // -999 would also be a valid date, so it can mark failure only as long as no row expects that
  // day.
  constexpr double kFails = -999;
  // Years below 100 get a century, 99 becoming 1999 and 29 becoming 2029, while year 100 stays as
  // it is. Hour 25 on 1 January gives 45292 + 1 day + 3600 seconds. Month 0 and day 0 step back
  // and 30 February rolls forward, but month 13 and day 32 fail. Before the epoch the time is
  // added away from zero: noon on day -36522 is -36522.5.
  struct Row {
    SystemTime st;
    double date;
  } rows[] = {
      {makeTime(2024, 1, 2, 10, 0, 7), 45293.0 + 36007 * second},
      {makeTime(2024, 1, 2, 10, 0, 7, 500), 45293.0 + 36007 * second},  // no milliseconds
      {makeTime(1899, 12, 30, 0, 0, 0), 0.0},
      {makeTime(1800, 1, 1, 12, 0, 0), -36522.5},
      {makeTime(100, 1, 1, 0, 0, 0), -657434.0},
      {makeTime(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399 * second},
      {makeTime(99, 1, 1, 0, 0, 0), 36161.0},     // 1999
      {makeTime(29, 1, 1, 0, 0, 0), 47119.0},     // 2029
      {makeTime(2024, 2, 30, 0, 0, 0), 45352.0},  // rolls over to 1 March
      {makeTime(2024, 1, 1, 25, 0, 0), 45293.0 + 3600 * second},
      {makeTime(2023, 0, 1, 0, 0, 0), 44896.0},  // month 0: December 2022
      {makeTime(2023, 1, 0, 0, 0, 0), 44926.0},  // day 0: 31 December 2022
      {makeTime(10000, 1, 1, 0, 0, 0), kFails},
      {makeTime(2024, 13, 1, 0, 0, 0), kFails},
      {makeTime(2024, 1, 32, 0, 0, 0), kFails},
  };
  for (const Row& r : rows) {
    double d = kFails;
    int ok = plat::SystemTimeToVariantTime(&r.st, &d);
    EXPECT_EQ(ok, r.date != kFails ? 1 : 0) << fields(r.st);
    if (ok) {
      // The tolerance of 1e-9 days is under a tenth of a millisecond, so a result that is off by
      // one second (about 1.2e-5 days) still fails.
      EXPECT_NEAR(d, r.date, 1e-9) << fields(r.st);
    }
  }
}

TEST(OleDate, RoundTripsWholeSeconds) {
  // The days lie on both sides of the epoch, where the fraction changes its meaning, and at the
  // far end of the range, where doubles are spaced most widely: about 40 microseconds near
  // 2958465.
  const SystemTime days[] = {makeTime(2024, 1, 2, 0, 0, 0), makeTime(1899, 12, 29, 0, 0, 0),
                             makeTime(1601, 3, 1, 0, 0, 0), makeTime(9999, 12, 31, 0, 0, 0)};
  for (SystemTime st : days) {
    // 37 shares no factor with 60, so the steps pass through all 60 values of the seconds field
    // without trying all 86400 times.
    for (int s = 0; s < 86400; s += 37) {
      st.wHour = static_cast<uint16_t>(s / 3600);
      st.wMinute = static_cast<uint16_t>(s / 60 % 60);
      st.wSecond = static_cast<uint16_t>(s % 60);
      double d = 0;
      ASSERT_EQ(plat::SystemTimeToVariantTime(&st, &d), 1);
      SystemTime back{};
      ASSERT_EQ(plat::VariantTimeToSystemTime(d, &back), 1);
      ASSERT_EQ(fields(back), fields(st));
    }
  }
}

// Splits a 64-bit count of 100-nanosecond units into its two halves, low half first; ticks() puts
// them together again.
plat::FileTime fileTime(uint64_t ticks) {
  return plat::FileTime{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

TEST(FileTime, ToSystemTime) {
  SystemTime st{};
  plat::FileTime zero = fileTime(0);
  ASSERT_TRUE(plat::FileTimeToSystemTime(&zero, &st));
  EXPECT_EQ(fields(st), "1601-01-01 00:00:00.000");
  EXPECT_EQ(st.wDayOfWeek, 1);
  // 2024-01-02 10:00:07.123 UTC: Unix time 1704189607.
  plat::FileTime t = fileTime(1704189607ull * 10000000 + 116444736000000000ull + 1230000);
  // The count is the Unix seconds times 10^7, plus the units between 1601 and 1970, plus 1230000
  // units for the 123 milliseconds.
  ASSERT_TRUE(plat::FileTimeToSystemTime(&t, &st));
  EXPECT_EQ(fields(st), "2024-01-02 10:00:07.123");
  EXPECT_EQ(st.wDayOfWeek, 2);
  // The largest count with the top bit clear still converts, and one more sets that bit and is
  // refused.
  plat::FileTime last = fileTime(0x7FFFFFFFFFFFFFFFull);
  ASSERT_TRUE(plat::FileTimeToSystemTime(&last, &st));
  EXPECT_EQ(st.wYear, 30828);
  plat::FileTime negative = fileTime(0x8000000000000000ull);
  EXPECT_FALSE(plat::FileTimeToSystemTime(&negative, &st));
}

// The returned length includes the NUL, so it must be one more than the text that was written. A
// failure must be exactly 0, and is turned into a marker text that the tables can compare.
std::string timeText(const SystemTime& st, uint32_t flags, const char* picture) {
  char buf[64];
  int n = plat::GetTimeFormatA(0, flags, &st, picture, buf, sizeof buf);
  EXPECT_EQ(n, n > 0 ? static_cast<int>(strlen(buf)) + 1 : 0) << picture;
  return n > 0 ? std::string(buf) : "<fails>";
}

std::string dateText(const SystemTime& st, const char* picture) {
  char buf[64];
  int n = plat::GetDateFormatA(0, 0, &st, picture, buf, sizeof buf);
  EXPECT_EQ(n, n > 0 ? static_cast<int>(strlen(buf)) + 1 : 0) << picture;
  return n > 0 ? std::string(buf) : "<fails>";
}

// In a time picture h follows the 12-hour clock, so 00:05 shows 12, unless the force flag is set;
// H shows 24 hours either way. Quoted text is copied, a doubled quote inside it writes one quote,
// and an empty pair outside writes nothing, so "d''M" gives 21. Letters that belong to the other
// kind of picture are copied as they stand.
TEST(DateTimeFormat, Pictures) {
  const uint32_t force24 = plat::kTimeForce24HourFormat;
  SystemTime late = makeTime(2024, 1, 2, 23, 59, 59);
  SystemTime early = makeTime(2024, 1, 2, 0, 5, 9);
  struct Row {
    const SystemTime* st;
    uint32_t flags;
    const char* picture;
    const char* text;
  } rows[] = {
      {&late, force24, "hhmmss", "235959"},
      {&late, 0, "hhmmss", "115959"},
      {&early, force24, "hhmmss", "000509"},
      {&early, 0, "hhmmss", "120509"},
      {&late, 0, "HH", "23"},
      {&late, force24, "h", "23"},
      {&late, 0, "h", "11"},
      {&early, 0, "H:m:s", "0:5:9"},
      {&early, 0, "HHmmss", "000509"},
      {&late, force24, "'h'hh''", "h23"},
      {&late, 0, "hh' o''clock'", "11 o'clock"},
      {&late, 0, "yyyy", "yyyy"},
  };
  for (const Row& r : rows) EXPECT_EQ(timeText(*r.st, r.flags, r.picture), r.text) << r.picture;

  EXPECT_EQ(dateText(late, "yyyyMMdd"), "20240102");
  EXPECT_EQ(dateText(late, "yy/M/d"), "24/1/2");
  EXPECT_EQ(dateText(makeTime(2024, 11, 25, 0, 0, 0), "yyyy-MM-dd"), "2024-11-25");
  EXPECT_EQ(dateText(late, "'yyyy'"), "yyyy");
  EXPECT_EQ(dateText(late, "d''M"), "21");
  EXPECT_EQ(dateText(late, "hh:mm"), "hh:mm");  // no time pictures in a date
}

TEST(DateTimeFormat, BuffersAndInvalidTimes) {
  SystemTime st = makeTime(2024, 1, 2, 23, 59, 59);
  char buf[64];
  // Without a buffer the call returns the size needed, 8 digits and the NUL. The 8 bytes offered
  // on the next line have no room for the NUL, so that call fails.
  EXPECT_EQ(plat::GetDateFormatA(0, 0, &st, "yyyyMMdd", nullptr, 0), 9);
  EXPECT_EQ(plat::GetDateFormatA(0, 0, &st, "yyyyMMdd", buf, 8), 0);
  EXPECT_EQ(plat::GetTimeFormatA(0, 0, &st, "hhmmss", nullptr, 0), 7);
  EXPECT_EQ(plat::GetTimeFormatA(0, 0, &st, "hhmmss", buf, 6), 0);
  // Formatting is stricter than the conversion to an OLE date, which rolls 30 February over to
  // March.
  SystemTime feb30 = makeTime(2024, 2, 30, 0, 0, 0);
  EXPECT_EQ(plat::GetDateFormatA(0, 0, &feb30, "yyyyMMdd", buf, 64), 0);
  SystemTime hour24 = makeTime(2024, 1, 1, 24, 0, 0);
  EXPECT_EQ(plat::GetTimeFormatA(0, 0, &hour24, "hh", buf, 64), 0);
  // The time is validated as a whole: 1000 milliseconds are refused although the picture shows
  // only hours.
  SystemTime ms1000 = makeTime(2024, 1, 1, 10, 0, 0, 1000);
  EXPECT_EQ(plat::GetTimeFormatA(0, 0, &ms1000, "hh", buf, 64), 0);
  SystemTime before1601 = makeTime(1600, 12, 31, 0, 0, 0);  // dates start where FILETIME does
  EXPECT_EQ(plat::GetDateFormatA(0, 0, &before1601, "yyyyMMdd", buf, 64), 0);
  EXPECT_EQ(timeText(before1601, 0, "HHmmss"), "000000");  // times do not look at the date
}

// The conversion drops the milliseconds, so the result can lie up to a second behind the clock.
double localNow() {
  SystemTime st{};
  plat::GetLocalTime(&st);
  double d = 0;
  EXPECT_EQ(plat::SystemTimeToVariantTime(&st, &d), 1);
  return d;
}

// Takes a UTC file time through local file time and system time to an OLE date, in the same unit
// and time zone as localNow, so the two can be compared directly.
double localDateOf(const plat::FileTime& utc) {
  plat::FileTime local{};
  SystemTime st{};
  double d = 0;
  EXPECT_TRUE(plat::FileTimeToLocalFileTime(&utc, &local));
  EXPECT_TRUE(plat::FileTimeToSystemTime(&local, &st));
  EXPECT_EQ(plat::SystemTimeToVariantTime(&st, &d), 1);
  return d;
}

uint64_t ticks(const plat::FileTime& t) {
  // The high half is widened before the shift, as shifting a 32-bit value by 32 bits is undefined.
  return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
}

TEST(ProcessTimes, CurrentProcessStartedRecently) {
  plat::FileTime creation{}, exit{}, kernel{}, user{};
  ASSERT_TRUE(plat::GetProcessTimes(plat::GetCurrentProcess(), &creation, &exit, &kernel, &user));
  double started = localDateOf(creation);
  double now = localNow();
  EXPECT_LE(started, now + 2.0 / 86400);  // in the past (the clocks differ by a tick at most)
  EXPECT_GT(started, now - 1.0 / 24);     // and this program has not run for an hour
  // Burning CPU shows up in the kernel and user times.
  uint64_t before = ticks(kernel) + ticks(user);
  // volatile keeps the compiler from removing a loop whose result nobody reads.
  volatile double x = 0;
  for (int i = 0; i < 30000000; i++) x = x + std::sqrt(static_cast<double>(i));
  ASSERT_TRUE(plat::GetProcessTimes(plat::GetCurrentProcess(), &creation, &exit, &kernel, &user));
  // Only the sum is compared, so it does not matter which of the two counters the work is charged
  // to.
  EXPECT_GT(ticks(kernel) + ticks(user), before);
  EXPECT_TRUE(plat::CloseHandle(plat::GetCurrentProcess()));
}

TEST(ProcessTimes, OpenedByIdAndClosed) {
  plat::Handle h = plat::OpenProcess(plat::kProcessAllAccess, false, plat::GetCurrentProcessId());
  ASSERT_NE(h, nullptr);
  plat::FileTime byId{}, own{}, e, k, u;
  ASSERT_TRUE(plat::GetProcessTimes(h, &byId, &e, &k, &u));
  ASSERT_TRUE(plat::GetProcessTimes(plat::GetCurrentProcess(), &own, &e, &k, &u));
  // The creation time does not change while a process runs, so equal values show that the opened
  // handle refers to this very process.
  EXPECT_EQ(ticks(byId), ticks(own));
  EXPECT_TRUE(plat::CloseHandle(h));
  EXPECT_EQ(plat::OpenProcess(plat::kProcessAllAccess, false, 0x7FFFFFF0), nullptr);
}

}  // namespace

}  // namespace ks

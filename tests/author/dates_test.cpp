// The local date and time for authors: the calendar of day numbers, the date and time of a
// local millisecond count, and the moved clock of the development host moving both.
#include "author/dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "author/clock.h"
#include "host/clock_link.h"
#include "tests/author/author_test_support.h"

namespace ks {

namespace {

TEST(AuthorDates, LocalTimesOfMillisecondCounts) {
  struct Case {
    int64_t ms;
    const char* text;
    int32_t weekday;
    int32_t millisecond;
  };
  const Case cases[] = {
      {0, "1970-01-01 00:00:00", 4, 0},
      {-1, "1969-12-31 23:59:59", 3, 999},  // before 1970 the day is the one before
      {86399999, "1970-01-01 23:59:59", 4, 999},
      {86400000, "1970-01-02 00:00:00", 5, 0},
      {951782400000, "2000-02-29 00:00:00", 2, 0},   // a leap day of a year divisible by 400
      {1709164800000, "2024-02-29 00:00:00", 4, 0},  // and of a year divisible by 4
      {1782271534567, "2026-06-24 03:25:34", 3, 567},
      {4107542400000, "2100-03-01 00:00:00", 1, 0},  // 2100 has no 29 February
  };
  for (const Case& c : cases) {
    const LocalTime t = LocalTime::fromLocalMs(c.ms);
    EXPECT_EQ(t.text(), c.text) << c.ms;
    EXPECT_EQ(t.day.weekday(), c.weekday) << c.ms;
    EXPECT_EQ(t.millisecond, c.millisecond) << c.ms;
  }
}

TEST(AuthorDates, CalendarDaysCountCompareAndRoundTrip) {
  static_assert(CalendarDay(1970, 1, 1).number() == 0);
  static_assert(CalendarDay(2024, 3, 1).number() - CalendarDay(2024, 2, 28).number() == 2);
  static_assert(CalendarDay(2023, 3, 1).number() - CalendarDay(2023, 2, 28).number() == 1);
  static_assert(CalendarDay(2026, 12, 31) < CalendarDay(2027, 1, 1));
  static_assert(CalendarDay(2026, 1, 32) == CalendarDay(2026, 2, 1), "counts on past the end");
  // Every day of four centuries around 2000 reads back as the date it was made from.
  for (int64_t n = CalendarDay(1900, 1, 1).number(); n <= CalendarDay(2300, 1, 1).number(); ++n) {
    const CalendarDay d = CalendarDay::fromNumber(n);
    ASSERT_EQ(CalendarDay(d.year(), d.month(), d.day()).number(), n) << d.text();
    ASSERT_EQ(CalendarDay::fromNumber(n + 1).weekday(), d.weekday() % 7 + 1) << d.text();
  }
  EXPECT_EQ(CalendarDay(987, 6, 5).text(), "0987-06-05");
  // Days before year 1, where the four-century eras count down.
  struct Early {
    CalendarDay day;
    int64_t number;
    int32_t weekday;
  };
  const Early early[] = {
      {CalendarDay(0, 1, 1), -719528, 6},
      {CalendarDay(-1, 12, 31), -719529, 5},
      {CalendarDay(-400, 2, 29), -865566, 2},
  };
  for (const Early& e : early) {
    EXPECT_EQ(e.day.number(), e.number);
    EXPECT_EQ(e.day.weekday(), e.weekday) << e.number;
    const CalendarDay back = CalendarDay::fromNumber(e.number);
    EXPECT_EQ(CalendarDay(back.year(), back.month(), back.day()), e.day) << e.number;
  }
}

// Without the development host's clock, the time is the system's local time, as the C library
// tells it in the same second.
TEST(AuthorDates, WithoutAMovedClockTheTimeIsTheSystemsLocalTime) {
  RecordedHost host;
  host.add("unused", 1);  // hands the table over, with no clock in it
  const std::time_t before = std::time(nullptr);
  const LocalTime now = localTime();
  const std::time_t after = std::time(nullptr);
  bool matched = false;
  for (std::time_t t = before; t <= after; ++t) {
    const std::tm tm = *std::localtime(&t);  // NOLINT(concurrency-mt-unsafe)
    matched =
        matched || (now.day == CalendarDay(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) &&
                    now.hour == tm.tm_hour && now.minute == tm.tm_min && now.second == tm.tm_sec);
  }
  EXPECT_TRUE(matched) << now.text();
}

// The development host's clock: the offset in milliseconds the test moves it to.
int64_t gMovedMs = 0;
int64_t KS_STDCALL movedNow() {
  return gMovedMs;
}
void KS_STDCALL noSettle(ClockSettle) {}

TEST(AuthorDates, TheMovedClockMovesTodayAndNow) {
  static const ClockLink link = {sizeof(ClockLink), &movedNow, &noSettle};
  RecordedHost host;
  host.stubs.addRaw(kClockLinkName,
                    std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&link))));
  host.add("unused", 1);  // hands the table over
  gMovedMs = CalendarDay(2026, 12, 24).number() * 86400000 + 23 * 3600000 + 59 * 60000;
  EXPECT_EQ(localTime().text(), "2026-12-24 23:59:00");
  const CalendarDay before = today();
  gMovedMs += 60000;  // a minute later it is another day
  EXPECT_EQ(today(), CalendarDay(2026, 12, 25));
  EXPECT_NE(today(), before);
  EXPECT_EQ(localTime().hour, 0);
}

}  // namespace

}  // namespace ks

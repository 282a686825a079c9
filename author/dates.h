// The local date and time of day for a plug-in, read through the one clock seam
// (author/clock.h): the development host's moved clock when it offers one, so a scenario that
// moves the clock moves these too, and the system's local clock under the Ferrowin host.
//
//   static ks::CalendarDay lastSignIn;                 // once per calendar day
//   if (ks::today() == lastSignIn) return;
//   lastSignIn = ks::today();
//   const ks::LocalTime now = ks::localTime();        // now.hour, now.day.month(), ...
//   message.reply(u8"现在是 ", now.text());           // "2026-12-24 03:25:34"
//
// Values only; thread-safe (a static like the one above is the author's to guard).
#pragma once

#include <cstdint>

#include "author/detail/calendar.h"
#include "author/utf8.h"

namespace ks {

// One calendar day (proleptic Gregorian): compares and orders as days do, and counts in days.
class CalendarDay {
 public:
  // 1970-01-01.
  constexpr CalendarDay() = default;
  // The day of the date: month 1…12, day 1…31 (a day past the month's end counts on into
  // the next month).
  constexpr CalendarDay(int32_t year, int32_t month, int32_t day)
      : number_(calendar_detail::daysFromCivil(year, month, day)) {}
  // The day that many days after 1970-01-01 (before it when negative).
  static constexpr CalendarDay fromNumber(int64_t number) {
    CalendarDay d;
    d.number_ = number;
    return d;
  }

  // Days since 1970-01-01: the difference of two days is the days between them.
  constexpr int64_t number() const { return number_; }
  constexpr int32_t year() const { return calendar_detail::civilFromDays(number_).year; }
  constexpr int32_t month() const { return calendar_detail::civilFromDays(number_).month; }
  constexpr int32_t day() const { return calendar_detail::civilFromDays(number_).day; }
  // 1 Monday … 7 Sunday.
  constexpr int32_t weekday() const {
    const int64_t fromMonday = number_ + 3;  // 1970-01-01 was a Thursday
    return static_cast<int32_t>(fromMonday - calendar_detail::floorDiv(fromMonday, 7) * 7) + 1;
  }
  // "2026-12-24".
  Utf8Text text() const;

  constexpr auto operator<=>(const CalendarDay&) const = default;

 private:
  int64_t number_ = 0;
};

// A local date and time of day.
struct LocalTime {
  CalendarDay day;
  int32_t hour = 0;         // 0…23
  int32_t minute = 0;       // 0…59
  int32_t second = 0;       // 0…59
  int32_t millisecond = 0;  // 0…999

  // The time of a count of milliseconds since 1970-01-01 00:00 local time (localNowMs's).
  static constexpr LocalTime fromLocalMs(int64_t ms) {
    const int64_t days = calendar_detail::floorDiv(ms, 86400000);
    const int64_t inDay = ms - days * 86400000;
    return {CalendarDay::fromNumber(days), static_cast<int32_t>(inDay / 3600000),
            static_cast<int32_t>(inDay / 60000 % 60), static_cast<int32_t>(inDay / 1000 % 60),
            static_cast<int32_t>(inDay % 1000)};
  }
  // "2026-12-24 03:25:34".
  Utf8Text text() const;
};

// Now, in local time, from localNowMs().
LocalTime localTime();
// Today's calendar day, in local time.
CalendarDay today();

}  // namespace ks

// The development host's moved clock: the local time its clock link (host/clock_link.h)
// gives the plug-in. It stands still unless a scenario moves it (advance, advance-to); after
// each move the host calls the settle routine the plug-in attached, so everything due runs
// with no real waiting. State is process-wide, as the link's routines are plain stdcall
// functions; the plug-in may read the clock from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/clock_link.h"

namespace ks {

namespace devhost {

inline constexpr int64_t kSecondMs = 1000;
inline constexpr int64_t kMinuteMs = 60 * kSecondMs;
inline constexpr int64_t kHourMs = 60 * kMinuteMs;
inline constexpr int64_t kDayMs = 24 * kHourMs;
// The longest advance.
inline constexpr int64_t kLongestAdvanceMs = 366 * kDayMs;

// Where the clock starts unless the clock set-up names another time: a Monday morning.
inline constexpr char kClockStartText[] = "2026-01-05 09:00:00";

// A local date and time, "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS" (a T may stand for the
// blank), years 1970…9999, as milliseconds since 1970-01-01 00:00 local time. False for
// anything else, a day the month lacks included.
bool readDateTime(const std::string& text, int64_t* ms);
// The clock's time as "YYYY-MM-DD HH:MM:SS" (with ".mmm" when not a whole second).
std::string dateTimeText(int64_t ms);

// A duration: one or more NUMBER UNIT with the units d, h, m, s in that order, each at most
// once ("10m", "90s", "1h30m", "1d"), more than 0 and at most kLongestAdvanceMs. False with
// *error saying what is wrong.
bool readDuration(const std::string& text, int64_t* ms, std::string* error);
// A time of day "HH:MM" (00:00…23:59) as milliseconds after midnight; false with *error.
bool readTimeOfDay(const std::string& text, int64_t* ms, std::string* error);
// The first time after now (strictly) whose time of day is timeOfDayMs.
int64_t nextTimeOfDay(int64_t nowMs, int64_t timeOfDayMs);

// The times the clock stops at on its way from `from` to `to` (to last): each whole step
// between them, the step being the first of a second, a minute, an hour and a day that
// makes at most kMostClockStops stops, so a timer fires with the clock at its due time
// (rounded up to the step) and a long advance stays quick.
inline constexpr int kMostClockStops = 3600;
std::vector<int64_t> clockStops(int64_t from, int64_t to);

// The clock: set to its start (resetClock), read, moved. clockMoved tells whether it moved
// since the reset.
void resetClock(int64_t startMs);
int64_t clockNow();
void setClock(int64_t ms);
bool clockMoved();

// The link the API table lists under kClockLinkName, and the settle routine the plug-in
// attached through it (null when none). dropSettle forgets it (the library it lies in is
// gone).
const ClockLink* clockLinkForPlugin();
ClockSettle attachedSettle();
void dropSettle();

}  // namespace devhost

}  // namespace ks

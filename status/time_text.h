// Time texts of the status reply: the start time of a process as a compact local text
// (yyyyMMddHHmmss), that text read back, spans in days/hours/minutes/seconds and the
// Chinese form of a local date-time. Date-times are OLE automation dates (days since
// 1899-12-30, local time). Every text returned is a new plug-in text owned by the caller.
// Thread-safe: nothing here keeps state except the clock used for "now".
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace ks {

// Smallest and largest date-times the conversions accept: 100-01-01 and 9999-12-31.
constexpr double kMinDateTime = -657434.0;
constexpr double kMaxDateTime = 2958465.0;

// The creation time of process pid (0: the calling process) in local time as 14 digits,
// e.g. "20240102030405". Unreadable process times count as the zero FILETIME
// (1601-01-01 00:00 UTC); a time the system cannot convert gives the empty text.
char* processStartText(int32_t pid);

// A FILETIME (UTC) as a local date-time; a conversion that fails gives 0.0.
double fileTimeToLocalDate(const plat::FileTime& ft);

// dateFormat and timeFormat are GetDateFormatA / GetTimeFormatA pictures; each is used only
// when it is at least 3 bytes long. force24 writes hours 00-23 even for "hh". The text is the
// date part followed by the time part; empty when d cannot be converted.
char* formatDateTime(double d, const char* dateFormat, const char* timeFormat, bool force24);

// Reads a date and time written as digit groups: up to 4 for the year, up to 2 each for
// month, day, hour, minute and second (the time groups may be left out). Between groups one
// of - . / : or 年 月 日 时 分 秒 may stand. Anything that is not a valid date and time,
// including the empty or null text, gives 100-01-01 00:00:00 (kMinDateTime).
double startTextToDate(const char* text);

// The span between t1 and t2 (either order) as "1天2时3分4秒", leaving out zero parts;
// the empty text when the span is under one second.
char* durationText(double t1, double t2);

// d as "2024年1月2日10时5分7秒", dropping trailing zero parts of the time (midnight shows
// the date alone); the empty text when d is outside the accepted range.
char* dateTimeText(double d);

// The current local date-time in whole seconds, from the clock below.
double localNow();

// Replaces the clock that localNow reads (plat::GetLocalTime by default); null restores it.
// For tests that need a fixed "now".
using LocalClock = void (*)(plat::SystemTime* now);
void setLocalClock(LocalClock clock);

}  // namespace ks

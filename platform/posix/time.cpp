// Process handles, process times and the Windows time conversions on POSIX.
// A FILETIME counts 100 ns units since 1601-01-01 UTC; an OLE date counts days since
// 1899-12-30. Calendar arithmetic is proleptic Gregorian on day numbers, as on Windows.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/platform.h"
#include "platform/posix/handle.h"

namespace ks::plat {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;  // FILETIME units per second
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
constexpr int64_t kUnixEpochTicks = 116444736000000000;  // 1970-01-01 as a FILETIME
constexpr double kMinOleDate = -657434.0;                // 100-01-01
constexpr double kMaxOleDate = 2958465.0;                // 9999-12-31

int64_t ticksOf(const FileTime& ft) {
  return static_cast<int64_t>(static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime);
}
FileTime fileTimeOf(int64_t ticks) {
  auto u = static_cast<uint64_t>(ticks);
  return FileTime{static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32)};
}
int64_t ticksOfTimespec(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12), and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void civilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}
// 0 = Sunday, as in wDayOfWeek.
int dayOfWeek(int64_t unixDays) {
  return static_cast<int>(((unixDays % 7) + 11) % 7);
}

constexpr int64_t kUnixDaysOf1899 = -25569;  // 1899-12-30 in days since 1970-01-01

bool isLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int daysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

void fillSystemTime(int64_t unixDays, int64_t secondOfDay, int ms, SystemTime* st) {
  int64_t y;
  int m, d;
  civilFromDays(unixDays, &y, &m, &d);
  st->wYear = static_cast<uint16_t>(y);
  st->wMonth = static_cast<uint16_t>(m);
  st->wDay = static_cast<uint16_t>(d);
  st->wDayOfWeek = static_cast<uint16_t>(dayOfWeek(unixDays));
  st->wHour = static_cast<uint16_t>(secondOfDay / 3600);
  st->wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
  st->wSecond = static_cast<uint16_t>(secondOfDay % 60);
  st->wMilliseconds = static_cast<uint16_t>(ms);
}

// Offset of local time from UTC now, in seconds; TZ is read again on every call.
long localOffsetNow() {
  tzset();
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_gmtoff;
}

// ---- /proc ------------------------------------------------------------------

// Fields of /proc/<pid>/stat the process times need, in clock ticks.
struct ProcStat {
  unsigned long long utime = 0, stime = 0, starttime = 0;
};

bool readProcStat(pid_t pid, ProcStat* out) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = fopen(path, "re");
  if (f == nullptr) return false;
  char buf[1024];
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  buf[n] = 0;
  // The command name may hold blanks and parentheses: the fields start after the last ')'.
  char* p = strrchr(buf, ')');
  if (p == nullptr) return false;
  p++;
  // After ')' come field 3 (state) …; utime is field 14, stime 15, starttime 22.
  unsigned long long v[20] = {};
  char state;
  int got = sscanf(p,
                   " %c %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu %llu "
                   "%llu %llu %llu %llu",
                   &state, &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13],
                   &v[14], &v[15], &v[16], &v[17], &v[18], &v[19], &v[0], &v[1], &v[2]);
  if (got < 20) return false;
  // v[4..19] are fields 4..19 (the signed ones read as unsigned do not matter here),
  // v[0..2] fields 20..22.
  out->utime = v[14];
  out->stime = v[15];
  out->starttime = v[2];
  return true;
}

// The machine's boot instant as a FILETIME: now minus the time since boot, both read from
// the clocks /proc/<pid>/stat counts its start times against. Taken once, so that a process
// keeps one creation time however often it is asked for.
int64_t bootTicks() {
  static const int64_t ticks = [] {
    timespec real{}, boot{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return kUnixEpochTicks + ticksOfTimespec(real) - ticksOfTimespec(boot);
  }();
  return ticks;
}

bool closeProcessObject(posix::HandleObject* h) {
  delete static_cast<posix::ProcessObject*>(h);
  return true;
}

// ---- pictures -----------------------------------------------------------------

const char* const kDayShort[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayLong[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
const char* const kMonthShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kMonthLong[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

// Collects the formatted text; counts only when buf is null.
struct Picture {
  char* buf;
  int cap;
  int n = 0;
  void put(char c) {
    if (buf != nullptr && n < cap) buf[n] = c;
    n++;
  }
  void text(const char* s) {
    while (*s) put(*s++);
  }
  void number(unsigned v, int minDigits) {
    char tmp[16];
    snprintf(tmp, sizeof tmp, "%0*u", minDigits, v);
    text(tmp);
  }
  // Windows result: the bytes with the NUL, the size needed when cap is 0, 0 when short.
  int finish() {
    put('\0');
    if (buf == nullptr) return n;
    return n <= cap ? n : 0;
  }
};

// Walks a picture: quoted text is copied ('' inside quotes is one quote), a run of a letter
// in `letters` goes to emit(letter, count), everything else is copied as it stands.
template <typename Emit>
void walkPicture(const char* format, const char* letters, Picture& out, Emit emit) {
  const char* p = format;
  while (*p) {
    if (*p == '\'') {
      p++;
      while (*p) {
        if (*p == '\'') {
          if (p[1] == '\'') {
            out.put('\'');
            p += 2;
            continue;
          }
          p++;
          break;
        }
        out.put(*p++);
      }
      continue;
    }
    if (strchr(letters, *p) != nullptr) {
      char c = *p;
      int count = 0;
      while (*p == c) p++, count++;
      emit(c, count);
      continue;
    }
    out.put(*p++);
  }
}

bool validDate(const SystemTime& st) {
  return st.wYear >= 1601 && st.wYear <= 30828 && st.wMonth >= 1 && st.wMonth <= 12 &&
         st.wDay >= 1 && st.wDay <= daysInMonth(st.wYear, st.wMonth);
}

}  // namespace

Handle GetCurrentProcess() {
  return posix::currentProcessPseudoHandle();
}

uint32_t GetCurrentProcessId() {
  return static_cast<uint32_t>(getpid());
}

Handle OpenProcess(uint32_t, bool, uint32_t pid) {
  if (pid == 0 || pid > 0x7FFFFFFF) return nullptr;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return nullptr;
  auto* h = new posix::ProcessObject;
  h->kind = posix::HandleKind::kProcess;
  h->close = closeProcessObject;
  h->pid = static_cast<pid_t>(pid);
  return h;
}

bool GetProcessTimes(Handle process, FileTime* creation, FileTime* exit, FileTime* kernel,
                     FileTime* user) {
  pid_t pid = posix::processIdOf(process);
  ProcStat ps;
  if (pid <= 0 || !readProcStat(pid, &ps)) return false;
  long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) hz = 100;
  int64_t kernelTicks = static_cast<int64_t>(ps.stime) * kTicksPerSecond / hz;
  int64_t userTicks = static_cast<int64_t>(ps.utime) * kTicksPerSecond / hz;
  if (pid == getpid()) {  // finer figures for the calling process
    rusage ru{};
    if (getrusage(RUSAGE_SELF, &ru) == 0) {
      kernelTicks = (static_cast<int64_t>(ru.ru_stime.tv_sec) * 1000000 + ru.ru_stime.tv_usec) * 10;
      userTicks = (static_cast<int64_t>(ru.ru_utime.tv_sec) * 1000000 + ru.ru_utime.tv_usec) * 10;
    }
  }
  if (creation != nullptr)
    *creation = fileTimeOf(bootTicks() + static_cast<int64_t>(ps.starttime) * kTicksPerSecond / hz);
  if (exit != nullptr) *exit = FileTime{0, 0};  // still running
  if (kernel != nullptr) *kernel = fileTimeOf(kernelTicks);
  if (user != nullptr) *user = fileTimeOf(userTicks);
  return true;
}

bool CloseHandle(Handle h) {
  if (h == posix::currentProcessPseudoHandle()) return true;
  posix::HandleObject* o = posix::handleObject(h);
  if (o == nullptr || o->close == nullptr) return false;
  o->magic = 0;  // closing a handle twice is an error, as on Windows
  return o->close(o);
}

// Like Windows, the offset in force now is applied, whatever the offset was at utc.
bool FileTimeToLocalFileTime(const FileTime* utc, FileTime* local) {
  if (utc == nullptr || local == nullptr) return false;
  int64_t t = ticksOf(*utc);
  int64_t l = t + static_cast<int64_t>(localOffsetNow()) * kTicksPerSecond;
  if (t < 0 || l < 0) return false;
  *local = fileTimeOf(l);
  return true;
}

bool FileTimeToSystemTime(const FileTime* ft, SystemTime* st) {
  if (ft == nullptr || st == nullptr) return false;
  int64_t t = ticksOf(*ft);
  if (t < 0) return false;
  int64_t days = t / kTicksPerDay;
  int64_t rest = t % kTicksPerDay;
  fillSystemTime(days + daysFromCivil(1601, 1, 1), rest / kTicksPerSecond,
                 static_cast<int>(rest % kTicksPerSecond / 10000), st);
  return true;
}

// As Windows: milliseconds are ignored; months, days, hours, minutes and seconds beyond
// their range roll over into the next field (day 0 is the last day of the month before);
// years 0-29 mean 2000-2029 and 30-99 mean 1930-1999.
int SystemTimeToVariantTime(const SystemTime* st, double* date) {
  if (st == nullptr || date == nullptr) return 0;
  if (st->wMonth > 12 || st->wDay > 31 || st->wYear > 9999) return 0;
  int64_t year = st->wYear;
  if (year < 30)
    year += 2000;
  else if (year < 100)
    year += 1900;
  int64_t month = st->wMonth;  // 0 is December of the year before
  if (month == 0) month = 12, year--;
  int64_t seconds = int64_t{st->wHour} * 3600 + int64_t{st->wMinute} * 60 + st->wSecond;
  int64_t days = daysFromCivil(year, month, 1) + st->wDay - 1 + seconds / 86400 - kUnixDaysOf1899;
  seconds %= 86400;
  if (static_cast<double>(days) < kMinOleDate || static_cast<double>(days) > kMaxOleDate) return 0;
  double fraction = static_cast<double>(seconds) / 86400.0;
  // Before 1899-12-30 the day counts down while the time of day still counts up.
  *date = days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
  return 1;
}

// Rounds to the nearest second (milliseconds come out 0), as Windows does.
int VariantTimeToSystemTime(double date, SystemTime* st) {
  if (st == nullptr || !(date > kMinOleDate - 1.0 && date < kMaxOleDate + 1.0)) return 0;
  double day = std::trunc(date);
  double seconds = std::fabs(date - day) * 86400.0;
  double whole = std::floor(seconds);
  int64_t s = static_cast<int64_t>(whole) + (seconds - whole > 0.5 ? 1 : 0);
  int64_t days = static_cast<int64_t>(day) + s / 86400;
  fillSystemTime(days + kUnixDaysOf1899, s % 86400, 0, st);
  return 1;
}

// Day and month names are English; with a null format the short date "yyyy/M/d".
int GetDateFormatA(uint32_t, uint32_t, const SystemTime* st, const char* format, char* buf,
                   int bufSize) {
  SystemTime now;
  if (st == nullptr) GetLocalTime(&now), st = &now;
  if (bufSize < 0 || (bufSize > 0 && buf == nullptr) || !validDate(*st)) return 0;
  int dow = dayOfWeek(daysFromCivil(st->wYear, st->wMonth, st->wDay));
  Picture out{bufSize == 0 ? nullptr : buf, bufSize};
  walkPicture(format != nullptr ? format : "yyyy/M/d", "dMyg", out, [&](char c, int count) {
    switch (c) {
      case 'd':
        if (count <= 2)
          out.number(st->wDay, count);
        else
          out.text(count == 3 ? kDayShort[dow] : kDayLong[dow]);
        break;
      case 'M':
        if (count <= 2)
          out.number(st->wMonth, count);
        else
          out.text(count == 3 ? kMonthShort[st->wMonth - 1] : kMonthLong[st->wMonth - 1]);
        break;
      case 'y':
        if (count <= 2)
          out.number(st->wYear % 100, count);
        else
          out.number(st->wYear, 1);
        break;
      default:  // g, gg: the era
        out.text("A.D.");
        break;
    }
  });
  return out.finish();
}

// "h"/"hh" count 1-12 unless kTimeForce24HourFormat is given; "t"/"tt" are "A"/"AM" and
// "P"/"PM". With a null format "HH:mm:ss". Other flags are not honoured.
int GetTimeFormatA(uint32_t, uint32_t flags, const SystemTime* st, const char* format, char* buf,
                   int bufSize) {
  SystemTime now;
  if (st == nullptr) GetLocalTime(&now), st = &now;
  if (bufSize < 0 || (bufSize > 0 && buf == nullptr) || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59 || st->wMilliseconds > 999)
    return 0;
  bool force24 = flags & kTimeForce24HourFormat;
  Picture out{bufSize == 0 ? nullptr : buf, bufSize};
  walkPicture(format != nullptr ? format : "HH:mm:ss", "hHmst", out, [&](char c, int count) {
    int digits = count >= 2 ? 2 : 1;
    switch (c) {
      case 'h':
        out.number(force24 ? st->wHour : (st->wHour + 11) % 12 + 1, digits);
        break;
      case 'H':
        out.number(st->wHour, digits);
        break;
      case 'm':
        out.number(st->wMinute, digits);
        break;
      case 's':
        out.number(st->wSecond, digits);
        break;
      default:  // t
        out.text(count >= 2 ? (st->wHour < 12 ? "AM" : "PM") : (st->wHour < 12 ? "A" : "P"));
        break;
    }
  });
  return out.finish();
}

void GetLocalTime(SystemTime* st) {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tzset();
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  st->wYear = static_cast<uint16_t>(local.tm_year + 1900);
  st->wMonth = static_cast<uint16_t>(local.tm_mon + 1);
  st->wDay = static_cast<uint16_t>(local.tm_mday);
  st->wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
  st->wHour = static_cast<uint16_t>(local.tm_hour);
  st->wMinute = static_cast<uint16_t>(local.tm_min);
  st->wSecond = static_cast<uint16_t>(local.tm_sec);
  st->wMilliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
}

}  // namespace ks::plat

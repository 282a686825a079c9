// Process handles, process times and the time conversions on Windows: the system's
// (kernel32, oleaut32), with our FILETIME and SYSTEMTIME records cast to theirs.
#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include "platform/platform.h"

namespace ks::plat {
// Passes process and time calls on to the system, mostly by casting pointers to our records
// instead of converting field by field, so both sides must share one layout. The assertion
// compares total sizes only; a changed field order would still compile and mix up the values.
// Results keep the system's meaning, with BOOL turned into bool.
static_assert(sizeof(FILETIME) == sizeof(FileTime) && sizeof(SYSTEMTIME) == sizeof(SystemTime),
              "FILETIME and SYSTEMTIME layouts");

namespace {
FILETIME* ft(FileTime* t) {
  return reinterpret_cast<FILETIME*>(t);
}
const FILETIME* ft(const FileTime* t) {
  return reinterpret_cast<const FILETIME*>(t);
}
SYSTEMTIME* st(SystemTime* t) {
  return reinterpret_cast<SYSTEMTIME*>(t);
}
const SYSTEMTIME* st(const SystemTime* t) {
  return reinterpret_cast<const SYSTEMTIME*>(t);
}
}  // namespace

Handle GetCurrentProcess() {
  // Without the leading :: the name would resolve to this very function and recurse without end.
  return ::GetCurrentProcess();
}

uint32_t GetCurrentProcessId() {
  return ::GetCurrentProcessId();
}

Handle OpenProcess(uint32_t access, bool inherit, uint32_t pid) {
  return ::OpenProcess(access, inherit ? TRUE : FALSE, pid);
}

bool GetProcessTimes(Handle process, FileTime* creation, FileTime* exit, FileTime* kernel,
                     FileTime* user) {
  FILETIME c, e, k, u;  // Windows wants all four
  // The outputs are filled only after success, so a failed call leaves the caller's records as
  // they were. Each of the four may be null.
  if (!::GetProcessTimes(process, &c, &e, &k, &u)) return false;
  if (creation != nullptr) *ft(creation) = c;
  if (exit != nullptr) *ft(exit) = e;
  if (kernel != nullptr) *ft(kernel) = k;
  if (user != nullptr) *ft(user) = u;
  return true;
}

bool CloseHandle(Handle h) {
  return ::CloseHandle(h) != FALSE;
}

// The system applies the UTC offset in force now, daylight saving included, even when the time
// converted lies in the other season.
bool FileTimeToLocalFileTime(const FileTime* utc, FileTime* local) {
  if (utc == nullptr || local == nullptr) return false;
  return ::FileTimeToLocalFileTime(ft(utc), ft(local)) != FALSE;
}

bool FileTimeToSystemTime(const FileTime* t, SystemTime* s) {
  if (t == nullptr || s == nullptr) return false;
  return ::FileTimeToSystemTime(ft(t), st(s)) != FALSE;
}

// Gives 1 on success and 0 on failure, null pointers included.
int SystemTimeToVariantTime(const SystemTime* s, double* date) {
  if (s == nullptr || date == nullptr) return 0;
  SYSTEMTIME copy = *st(s);  // the system function takes a non-const pointer
  return ::SystemTimeToVariantTime(&copy, date);
}

int VariantTimeToSystemTime(double date, SystemTime* s) {
  if (s == nullptr) return 0;
  return ::VariantTimeToSystemTime(date, st(s));
}

// A null s makes the system format the current local date. The result counts the characters
// written with the terminator, or is 0 on failure.
int GetDateFormatA(uint32_t locale, uint32_t flags, const SystemTime* s, const char* format,
                   char* buf, int bufSize) {
  return ::GetDateFormatA(locale, flags, st(s), format, buf, bufSize);
}

int GetTimeFormatA(uint32_t locale, uint32_t flags, const SystemTime* s, const char* format,
                   char* buf, int bufSize) {
  return ::GetTimeFormatA(locale, flags, st(s), format, buf, bufSize);
}

void GetLocalTime(SystemTime* s) {
  ::GetLocalTime(st(s));
}

}  // namespace ks::plat

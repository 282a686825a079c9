// UTF-16 text functions and code page conversions on Windows: the system's (kernel32,
// shlwapi, msvcrt). char16_t and wchar_t are both UTF-16 code units here.
#include <windows.h>
// After windows.h, which they need.
#include <shlwapi.h>
#include <stdlib.h>

#include "platform/platform.h"

namespace ks::plat {
// Hands UTF-16 text to the system functions by viewing char16_t pointers as wchar_t pointers
// through w(), without copying. That works only while both types have the same size, which is
// checked here. Several functions answer null input themselves with 0, false or null; the
// comparisons and conversions pass their arguments straight on.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 wchar_t");

namespace {
const wchar_t* w(const char16_t* s) {
  return reinterpret_cast<const wchar_t*>(s);
}
wchar_t* w(char16_t* s) {
  return reinterpret_cast<wchar_t*>(s);
}
}  // namespace

int lstrlenW(const char16_t* s) {
  return s == nullptr ? 0 : ::lstrlenW(w(s));
}

int lstrcmpW(const char16_t* a, const char16_t* b) {
  // This order follows the user's locale, not code unit values, so it does not suit data sorted by
  // plain code units.
  return ::lstrcmpW(w(a), w(b));
}

int lstrcmpiW(const char16_t* a, const char16_t* b) {
  return ::lstrcmpiW(w(a), w(b));
}

const char16_t* StrStrW(const char16_t* hay, const char16_t* needle) {
  if (hay == nullptr || needle == nullptr) return nullptr;
  return reinterpret_cast<const char16_t*>(::StrStrW(w(hay), w(needle)));
}

bool StrToIntExW(const char16_t* s, uint32_t flags, int* out) {
  if (s == nullptr || out == nullptr) return false;
  return ::StrToIntExW(w(s), flags, out) != FALSE;
}

int StrToIntW(const char16_t* s) {
  return s == nullptr ? 0 : ::StrToIntW(w(s));
}

int64_t wtoi64(const char16_t* s) {
  return s == nullptr ? 0 : ::_wtoi64(w(s));
}

int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char* src, int srcLen,
                        char16_t* dst, int dstLen) {
  // With srcLen -1 the terminating NUL is converted and counted; with dstLen 0 only the needed
  // length is returned.
  return ::MultiByteToWideChar(codePage, flags, src, srcLen, w(dst), dstLen);
}

int WideCharToMultiByte(unsigned codePage, uint32_t flags, const char16_t* src, int srcLen,
                        char* dst, int dstLen, const char* defaultChar, bool* usedDefault) {
  BOOL used = FALSE;
  // BOOL is wider than bool, so the system writes to a local. For UTF-8 the system demands a null
  // pointer here, so callers converting to UTF-8 must pass usedDefault as null or the call fails
  // with 0.
  int r = ::WideCharToMultiByte(codePage, flags, w(src), srcLen, dst, dstLen, defaultChar,
                                usedDefault != nullptr ? &used : nullptr);
  if (usedDefault != nullptr) *usedDefault = used != FALSE;
  return r;
}

}  // namespace ks::plat

// UTF-16 text functions and code page conversions on POSIX.
// Code page 936 uses two tables built once from iconv's "CP936" (plus the user-defined
// areas and best-fit mappings Windows has and iconv lacks); UTF-8 is converted by hand.
// Linguistic order comes from ICU's root collation, one collator for the process.
#include <dlfcn.h>
#include <iconv.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace ks::plat {
namespace {

constexpr uint32_t kMbErrInvalidChars = 0x08;
constexpr uint32_t kWcNoBestFitChars = 0x400;
constexpr uint32_t kWcErrInvalidChars = 0x80;

// ---- code page 936 tables --------------------------------------------------

struct BestFit {
  uint16_t unit;
  uint16_t code;
};
constexpr BestFit kBestFit936[] = {
#include "platform/posix/cp936_best_fit.inc"
};

// decode[(lead - 0x81) * 256 + trail] is the unit of a double-byte code, 0 when the pair is
// invalid. encode[unit] is the exact code of a unit (one byte when below 0x100), 0 when none.
struct Cp936 {
  char16_t decode[126 * 256] = {};
  uint16_t encode[65536] = {};

  Cp936() {
    iconv_t cd = iconv_open("UTF-16LE", "CP936");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      for (unsigned lead = 0x81; lead <= 0xFE; lead++) {
        for (unsigned trail = 0x40; trail <= 0xFE; trail++) {
          char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
          char16_t out[2];
          char* ip = in;
          size_t inLeft = 2;
          char* op = reinterpret_cast<char*>(out);
          size_t outLeft = sizeof out;
          iconv(cd, nullptr, nullptr, nullptr, nullptr);
          if (iconv(cd, &ip, &inLeft, &op, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
              outLeft == sizeof out - 2)
            set(lead, trail, out[0]);
        }
      }
      iconv_close(cd);
    }
    // User-defined areas, mapped to the private use area as Windows does.
    char16_t pua = 0xE000;
    for (unsigned lead = 0xAA; lead <= 0xAF; lead++)
      for (unsigned trail = 0xA1; trail <= 0xFE; trail++) set(lead, trail, pua++);
    for (unsigned lead = 0xF8; lead <= 0xFE; lead++)
      for (unsigned trail = 0xA1; trail <= 0xFE; trail++) set(lead, trail, pua++);
    for (unsigned lead = 0xA1; lead <= 0xA7; lead++)
      for (unsigned trail = 0x40; trail <= 0xA0; trail++)
        if (trail != 0x7F) set(lead, trail, pua++);
    // The codes GBK leaves unassigned follow in the same area, in code order.
    for (unsigned lead = 0x81; lead <= 0xFE; lead++)
      for (unsigned trail = 0x40; trail <= 0xFE; trail++)
        if (trail != 0x7F && decode[(lead - 0x81) * 256 + trail] == 0) set(lead, trail, pua++);
    encode[0x20AC] = 0x80;
    encode[0xF8F5] = 0xFF;
  }
  void set(unsigned lead, unsigned trail, char16_t unit) {
    decode[(lead - 0x81) * 256 + trail] = unit;
    encode[unit] = static_cast<uint16_t>(lead << 8 | trail);
  }
};

const Cp936& cp936() {
  // Static storage, made on first use: released with the library that holds it, so a
  // plug-in unloaded by its host leaves nothing behind.
  static const Cp936 tables;
  return tables;
}

uint16_t bestFit936(char16_t unit) {
  const BestFit* end = kBestFit936 + sizeof kBestFit936 / sizeof kBestFit936[0];
  const BestFit* it = std::lower_bound(kBestFit936, end, unit,
                                       [](const BestFit& b, char16_t u) { return b.unit < u; });
  return it != end && it->unit == unit ? it->code : 0;
}

// ---- output with Windows buffer rules -------------------------------------------
// With a null destination the units are only counted. Any unit that does not fit makes
// the whole call fail.
template <typename T>
struct Out {
  T* dst;
  int cap;
  int n = 0;
  bool room(int k) const { return dst == nullptr || cap - n >= k; }
  void put(T v) {
    if (dst != nullptr) dst[n] = v;
    n++;
  }
};

constexpr int kOverflow = -1;
constexpr int kInvalid = -2;

// Copies the ASCII run at p (stops at end or the first byte >= 0x80).
template <typename S, typename T>
const S* copyAscii(const S* p, const S* end, Out<T>& out) {
  const S* q = p;
  while (q < end && static_cast<uint32_t>(*q) < 0x80) q++;
  int k = static_cast<int>(q - p);
  if (!out.room(k)) return nullptr;
  if (out.dst != nullptr) {
    T* d = out.dst + out.n;
    for (const S* s = p; s < q; s++) *d++ = static_cast<T>(*s);
  }
  out.n += k;
  return q;
}

int decode936(const unsigned char* p, const unsigned char* end, Out<char16_t>& out, bool strict) {
  const Cp936& t = cp936();
  while (p < end) {
    if (*p < 0x80) {
      p = copyAscii(p, end, out);
      if (p == nullptr) return kOverflow;
      continue;
    }
    if (!out.room(1)) return kOverflow;
    unsigned c = *p;
    char16_t u;
    if (c == 0x80) {
      u = 0x20AC;
      p++;
    } else if (c == 0xFF) {
      u = 0xF8F5;
      p++;
    } else if (p + 1 == end || p[1] == 0) {  // a lead byte without its trail byte
      if (strict) return kInvalid;
      u = '?';
      p++;
    } else {  // a lead byte takes the next byte with it even when the pair is invalid
      u = t.decode[(c - 0x81) * 256 + p[1]];
      if (u == 0) {
        if (strict) return kInvalid;
        u = '?';
      }
      p += 2;
    }
    out.put(u);
  }
  return out.n;
}

// Length of the well-formed UTF-8 sequence at p, or of its longest valid beginning (at
// least 1) when it is malformed; *cp gets the code point or -1.
int utf8Sequence(const unsigned char* p, const unsigned char* end, int32_t* cp) {
  unsigned c = p[0];
  int need;
  unsigned lo = 0x80, hi = 0xBF;
  int32_t v;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    v = static_cast<int32_t>(c & 0x1F);
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    v = static_cast<int32_t>(c & 0x0F);
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    v = static_cast<int32_t>(c & 0x07);
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    *cp = -1;
    return 1;
  }
  int i = 1;
  for (; i <= need; i++) {
    if (p + i >= end || p[i] < lo || p[i] > hi) {
      *cp = -1;
      return i;
    }
    v = v << 6 | (p[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  *cp = v;
  return i;
}

int decodeUtf8(const unsigned char* p, const unsigned char* end, Out<char16_t>& out, bool strict) {
  while (p < end) {
    if (*p < 0x80) {
      p = copyAscii(p, end, out);
      if (p == nullptr) return kOverflow;
      continue;
    }
    int32_t cp;
    p += utf8Sequence(p, end, &cp);
    if (cp < 0) {
      if (strict) return kInvalid;
      cp = 0xFFFD;
    }
    if (cp >= 0x10000) {
      if (!out.room(2)) return kOverflow;
      out.put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      if (!out.room(1)) return kOverflow;
      out.put(static_cast<char16_t>(cp));
    }
  }
  return out.n;
}

int encode936(const char16_t* p, const char16_t* end, Out<char>& out, uint32_t flags,
              char defaultChar, bool* usedDefault) {
  const Cp936& t = cp936();
  while (p < end) {
    if (*p < 0x80) {
      p = copyAscii(p, end, out);
      if (p == nullptr) return kOverflow;
      continue;
    }
    char16_t u = *p++;
    uint16_t code = t.encode[u];
    if (code == 0 && !(flags & kWcNoBestFitChars)) code = bestFit936(u);
    if (code == 0) {  // every surrogate unit lands here: GBK has no code above U+FFFF
      code = static_cast<unsigned char>(defaultChar);
      if (usedDefault != nullptr) *usedDefault = true;
    }
    if (code < 0x100) {
      if (!out.room(1)) return kOverflow;
      out.put(static_cast<char>(code));
    } else {
      if (!out.room(2)) return kOverflow;
      out.put(static_cast<char>(code >> 8));
      out.put(static_cast<char>(code & 0xFF));
    }
  }
  return out.n;
}

int encodeUtf8(const char16_t* p, const char16_t* end, Out<char>& out, bool strict) {
  while (p < end) {
    if (*p < 0x80) {
      p = copyAscii(p, end, out);
      if (p == nullptr) return kOverflow;
      continue;
    }
    uint32_t cp = *p++;
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      if (cp <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (*p++ - 0xDC00);
      } else {  // a lone surrogate
        if (strict) return kInvalid;
        cp = 0xFFFD;
      }
    }
    int k = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (!out.room(k)) return kOverflow;
    if (k == 2) {
      out.put(static_cast<char>(0xC0 | cp >> 6));
    } else if (k == 3) {
      out.put(static_cast<char>(0xE0 | cp >> 12));
      out.put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    } else {
      out.put(static_cast<char>(0xF0 | cp >> 18));
      out.put(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out.put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
    }
    out.put(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out.n;
}

// ---- linguistic order --------------------------------------------------------

// Making the collator fills ICU's own caches (the root collation data, the locale cache, the
// normalizer instance), which ICU keeps in its static storage until u_cleanup. When this
// library is the only user of ICU in the process, a dlclose of this library unloads ICU with
// it: the caches are never freed, and the next load makes them again. u_cleanup is no remedy:
// ICU allows it only when nothing else in the process uses ICU or ever will, and a host may
// use ICU itself (or load another library that does) on other threads at any time; whether we
// are the only user cannot be told from here. So ICU is kept loaded instead, from the first
// collator on, for the rest of the process: its caches stay reachable and are made once, a
// host that uses ICU keeps its state untouched, and this library still unloads completely.
void keepIcuLoaded() {
  Dl_info self{};
  const bool knowSelf = dladdr(reinterpret_cast<const void*>(&keepIcuLoaded), &self) != 0;
  for (const void* inIcu :
       {reinterpret_cast<const void*>(&ucol_open), reinterpret_cast<const void*>(&u_strFoldCase)}) {
    Dl_info icu{};
    if (dladdr(inIcu, &icu) == 0 || icu.dli_fname == nullptr) continue;
    // ICU linked into this library itself goes with it; pinning it would pin this library.
    if (!knowSelf || icu.dli_fbase == self.dli_fbase) continue;
    // RTLD_NOLOAD: only the copy already mapped. The reference is never released; should the
    // call fail, ICU merely unloads with this library as it did before.
    dlopen(icu.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

// The root order: it agrees with Windows on case (lower first on a tie), accents,
// punctuation and script order (Latin before Han). ICU's "zh" order would sort Han by
// pinyin as a Chinese Windows does, but it also moves Han before Latin and reorders accented
// letters, which Windows does not; Han here sorts by code point.
struct Collator {
  UCollator* c = nullptr;
  Collator() {
    keepIcuLoaded();
    UErrorCode status = U_ZERO_ERROR;
    c = ucol_open("", &status);
    if (U_FAILURE(status)) c = nullptr;
  }
  ~Collator() {
    if (c != nullptr) ucol_close(c);
  }
};

// One collator for the process, shared by every thread (ICU compares through a const
// collator safely). It lives in static storage, closed when the library that holds it is
// unloaded: a thread_local one would register a thread exit handler that keeps the library
// mapped after its host unloads it, so its unload clean-up would never run and the next load
// would find the old instance's state.
UCollator* collator() {
  static const Collator shared;
  return shared.c;
}

int sign(int v) {
  return v < 0 ? -1 : v > 0 ? 1 : 0;
}

int collate(const char16_t* a, int32_t na, const char16_t* b, int32_t nb) {
  UCollator* c = collator();
  if (c == nullptr) {  // no ICU data: code unit order keeps callers consistent
    int r = u_strCompare(a, na, b, nb, false);
    return sign(r);
  }
  return static_cast<int>(ucol_strcoll(c, a, na, b, nb));  // UCOL_LESS/EQUAL/GREATER
}

// A working copy of a text: on the stack, on the C heap when it is long.
struct Scratch {
  char16_t local[128];
  char16_t* heap = nullptr;
  ~Scratch() { free(heap); }
  char16_t* get(int32_t n) {
    if (n <= 128) return local;
    heap = static_cast<char16_t*>(malloc(sizeof(char16_t) * static_cast<size_t>(n)));
    return heap;
  }
};

// Case-folded copy of s (n units) in scratch; s itself when folding fails.
const char16_t* fold(const char16_t* s, int32_t n, Scratch& scratch, int32_t* outLen) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t len = u_strFoldCase(scratch.local, 128, s, n, U_FOLD_CASE_DEFAULT, &status);
  char16_t* out = scratch.local;
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    out = scratch.get(len);
    status = U_ZERO_ERROR;
    if (out != nullptr) len = u_strFoldCase(out, len, s, n, U_FOLD_CASE_DEFAULT, &status);
  }
  if (out == nullptr || U_FAILURE(status)) {
    *outLen = n;
    return s;
  }
  *outLen = len;
  return out;
}

// Windows sorts words: hyphens and apostrophes do not count where they stand, only when
// the texts are otherwise equal ("co-op" after "coop", "a-b" after "a'b"). Their weight,
// 0 for every other unit.
int wordMark(char16_t c) {
  switch (c) {
    case 0x0027:
    case 0xFF07:
      return 1;
    case 0x002D:
    case 0x2010:
    case 0x2011:
    case 0xFE63:
    case 0xFF0D:
      return 2;
    default:
      return 0;
  }
}

bool hasWordMark(const char16_t* s, int32_t n) {
  for (int32_t i = 0; i < n; i++)
    if (wordMark(s[i]) != 0) return true;
  return false;
}

const char16_t* withoutWordMarks(const char16_t* s, int32_t n, Scratch& scratch, int32_t* outLen) {
  char16_t* out = scratch.get(n);
  if (out == nullptr) {
    *outLen = n;
    return s;
  }
  int32_t k = 0;
  for (int32_t i = 0; i < n; i++)
    if (wordMark(s[i]) == 0) out[k++] = s[i];
  *outLen = k;
  return out;
}

// The order of lstrcmpW on counted texts: the texts without their marks first, then the
// marks: the text whose first differing mark stands earlier, weighs more or is extra sorts
// after the other.
int wordCompare(const char16_t* a, int32_t na, const char16_t* b, int32_t nb) {
  if (!hasWordMark(a, na) && !hasWordMark(b, nb)) return collate(a, na, b, nb);
  Scratch sa, sb;
  int32_t la, lb;
  const char16_t* ca = withoutWordMarks(a, na, sa, &la);
  const char16_t* cb = withoutWordMarks(b, nb, sb, &lb);
  int r = collate(ca, la, cb, lb);
  if (r != 0) return r;
  int32_t i = 0, j = 0;
  for (;;) {
    while (i < na && wordMark(a[i]) == 0) i++;
    while (j < nb && wordMark(b[j]) == 0) j++;
    if (i == na || j == nb) return i == na && j == nb ? 0 : i == na ? -1 : 1;
    if (i != j) return i < j ? 1 : -1;
    int wa = wordMark(a[i]), wb = wordMark(b[j]);
    if (wa != wb) return wa > wb ? 1 : -1;
    i++, j++;
  }
}

bool isUnicodeBlank(char16_t c) {
  return (c >= 9 && c <= 13) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool isAsciiBlank(char16_t c) {
  return (c >= 9 && c <= 13) || c == 0x20;
}
bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
int hexValue(char16_t c) {
  if (isDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

int lstrlenW(const char16_t* s) {
  if (s == nullptr) return 0;
  const char16_t* p = s;
  while (*p) p++;
  return static_cast<int>(p - s);
}

int lstrcmpW(const char16_t* a, const char16_t* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : a == nullptr ? -1 : 1;
  const char16_t* p = a;
  const char16_t* q = b;
  while (*p == *q && *p != 0) p++, q++;
  if (*p == *q) return 0;  // the same units: equal in any order (member lookups mostly)
  return wordCompare(a, lstrlenW(a), b, lstrlenW(b));
}

int lstrcmpiW(const char16_t* a, const char16_t* b) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : a == nullptr ? -1 : 1;
  Scratch sa, sb;
  int32_t na, nb;
  const char16_t* fa = fold(a, lstrlenW(a), sa, &na);
  const char16_t* fb = fold(b, lstrlenW(b), sb, &nb);
  return wordCompare(fa, na, fb, nb);
}

const char16_t* StrStrW(const char16_t* hay, const char16_t* needle) {
  if (hay == nullptr || needle == nullptr || *needle == 0) return nullptr;
  for (; *hay; hay++) {
    if (*hay != *needle) continue;
    const char16_t* h = hay;
    const char16_t* n = needle;
    while (*n && *h == *n) h++, n++;
    if (*n == 0) return hay;
  }
  return nullptr;
}

bool StrToIntExW(const char16_t* s, uint32_t flags, int* out) {
  if (s == nullptr || out == nullptr) return false;
  while (isAsciiBlank(*s)) s++;
  bool negative = *s == u'-';
  if (*s == u'-' || *s == u'+') s++;
  uint32_t v = 0;
  if ((flags & kStifSupportHex) && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    s += 2;
    if (hexValue(*s) < 0) return false;
    for (; hexValue(*s) >= 0; s++) v = v * 16 + static_cast<uint32_t>(hexValue(*s));
    *out = static_cast<int>(v);  // the sign is not applied to hexadecimal numbers
    return true;
  }
  if (!isDigit(*s)) return false;
  for (; isDigit(*s); s++) v = v * 10 + static_cast<uint32_t>(*s - u'0');
  *out = static_cast<int>(negative ? 0u - v : v);
  return true;
}

int StrToIntW(const char16_t* s) {
  int v = 0;
  if (s != nullptr && (*s == u'-' || isDigit(*s))) StrToIntExW(s, kStifDefault, &v);
  return v;
}

int64_t wtoi64(const char16_t* s) {
  if (s == nullptr) return 0;
  while (isUnicodeBlank(*s)) s++;
  bool negative = *s == u'-';
  if (*s == u'-' || *s == u'+') s++;
  uint64_t v = 0;
  for (; isDigit(*s); s++) v = v * 10 + static_cast<uint64_t>(*s - u'0');
  return static_cast<int64_t>(negative ? 0 - v : v);
}

int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char* src, int srcLen,
                        char16_t* dst, int dstLen) {
  if (src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && dst == nullptr))
    return 0;
  size_t len = srcLen < 0 ? strlen(src) + 1 : static_cast<size_t>(srcLen);
  const auto* p = reinterpret_cast<const unsigned char*>(src);
  Out<char16_t> out{dstLen == 0 ? nullptr : dst, dstLen};
  bool strict = flags & kMbErrInvalidChars;
  int r;
  if (codePage == kCodePageGbk)
    r = decode936(p, p + len, out, strict);
  else if (codePage == kCodePageUtf8)
    r = decodeUtf8(p, p + len, out, strict);
  else
    return 0;
  return r < 0 ? 0 : r;
}

int WideCharToMultiByte(unsigned codePage, uint32_t flags, const char16_t* src, int srcLen,
                        char* dst, int dstLen, const char* defaultChar, bool* usedDefault) {
  if (src == nullptr || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && dst == nullptr))
    return 0;
  size_t len = srcLen < 0 ? static_cast<size_t>(lstrlenW(src)) + 1 : static_cast<size_t>(srcLen);
  Out<char> out{dstLen == 0 ? nullptr : dst, dstLen};
  int r;
  if (codePage == kCodePageGbk) {
    if (usedDefault != nullptr) *usedDefault = false;
    r = encode936(src, src + len, out, flags, defaultChar != nullptr ? *defaultChar : '?',
                  usedDefault);
  } else if (codePage == kCodePageUtf8) {
    if (defaultChar != nullptr || usedDefault != nullptr) return 0;  // as on Windows
    r = encodeUtf8(src, src + len, out, flags & kWcErrInvalidChars);
  } else {
    return 0;
  }
  return r < 0 ? 0 : r;
}

}  // namespace ks::plat

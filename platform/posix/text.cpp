// UTF-16 text functions and code page conversions on POSIX.
// Code page 936 goes through iconv ("CP936"); descriptors are kept per thread.
#include <errno.h>
#include <iconv.h>

#include <cstring>

#include "platform/platform.h"

namespace plat {
namespace {

struct Converter {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  Converter(const char* to, const char* from) { cd = iconv_open(to, from); }
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

const char* iconvName(unsigned codePage) {
  switch (codePage) {
    case kCodePageGbk:
      return "CP936";
    case kCodePageUtf8:
      return "UTF-8";
    default:
      return nullptr;
  }
}

iconv_t toUtf16(unsigned codePage) {
  thread_local Converter gbk("UTF-16LE", "CP936");
  thread_local Converter utf8("UTF-16LE", "UTF-8");
  Converter& c = codePage == kCodePageGbk ? gbk : utf8;
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  return c.cd;
}

iconv_t fromUtf16(unsigned codePage) {
  thread_local Converter gbk("CP936", "UTF-16LE");
  thread_local Converter utf8("UTF-8", "UTF-16LE");
  Converter& c = codePage == kCodePageGbk ? gbk : utf8;
  iconv(c.cd, nullptr, nullptr, nullptr, nullptr);
  return c.cd;
}

// Appends to a growing output or, when out is null, only counts.
template <typename T>
struct Sink {
  T* out;
  int cap;
  int n = 0;
  bool overflow = false;
  void put(T v) {
    if (out != nullptr) {
      if (n >= cap) {
        overflow = true;
        return;
      }
      out[n] = v;
    }
    n++;
  }
};

}  // namespace

int lstrlenW(const char16_t* s) {
  if (s == nullptr) return 0;
  const char16_t* p = s;
  while (*p) p++;
  return static_cast<int>(p - s);
}

int MultiByteToWideChar(unsigned codePage, uint32_t, const char* src, int srcLen,
                        char16_t* dst, int dstLen) {
  if (iconvName(codePage) == nullptr || src == nullptr || dstLen < 0) return 0;
  size_t len = srcLen < 0 ? strlen(src) + 1 : static_cast<size_t>(srcLen);
  Sink<char16_t> sink{dstLen == 0 ? nullptr : dst, dstLen};
  const unsigned char* p = reinterpret_cast<const unsigned char*>(src);
  const unsigned char* end = p + len;
  const char16_t replacement = codePage == kCodePageUtf8 ? u'\xFFFD' : u'?';
  iconv_t cd = nullptr;
  while (p < end && !sink.overflow) {
    if (*p < 0x80) {  // ASCII is the same in both code pages
      sink.put(*p++);
      continue;
    }
    if (cd == nullptr) cd = toUtf16(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    // Convert one character: try 1..4 input bytes.
    char16_t buf[4];
    bool done = false;
    for (size_t take = 1; take <= 4 && p + take <= end; take++) {
      char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
      size_t inLeft = take;
      char* o = reinterpret_cast<char*>(buf);
      size_t oLeft = sizeof buf;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
      if (r != static_cast<size_t>(-1) && inLeft == 0) {
        for (char16_t* q = buf; q < reinterpret_cast<char16_t*>(o); q++) sink.put(*q);
        p += take;
        done = true;
        break;
      }
      if (errno == EILSEQ) break;
    }
    if (!done) {
      sink.put(replacement);
      p++;
    }
  }
  if (sink.overflow) return 0;
  return sink.n;
}

int WideCharToMultiByte(unsigned codePage, uint32_t, const char16_t* src, int srcLen, char* dst,
                        int dstLen, const char* defaultChar, bool* usedDefault) {
  if (iconvName(codePage) == nullptr || src == nullptr || dstLen < 0) return 0;
  size_t len = srcLen < 0 ? static_cast<size_t>(lstrlenW(src)) + 1 : static_cast<size_t>(srcLen);
  Sink<char> sink{dstLen == 0 ? nullptr : dst, dstLen};
  if (usedDefault) *usedDefault = false;
  const char16_t* p = src;
  const char16_t* end = src + len;
  iconv_t cd = nullptr;
  while (p < end && !sink.overflow) {
    if (*p < 0x80) {
      sink.put(static_cast<char>(*p++));
      continue;
    }
    if (cd == nullptr) cd = fromUtf16(codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    size_t take = (*p >= 0xD800 && *p <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    char buf[16];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t inLeft = take * 2;
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    if (r != static_cast<size_t>(-1) && inLeft == 0) {
      for (char* q = buf; q < o; q++) sink.put(*q);
    } else if (codePage == kCodePageUtf8) {
      sink.put('\xEF');
      sink.put('\xBF');
      sink.put('\xBD');
    } else {
      sink.put(defaultChar ? *defaultChar : '?');
      if (usedDefault) *usedDefault = true;
    }
    p += take;
  }
  if (sink.overflow) return 0;
  return sink.n;
}

}  // namespace plat

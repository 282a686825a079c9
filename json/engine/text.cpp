#include "json/engine/text.h"

#include <charconv>
#include <cstring>

#include "base/error_report.h"
#include "base/text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/gbk.h"

namespace ks {

namespace {

// Texts handed to callers live on the process heap, where running out of memory is fatal
// (error report) as for every other plug-in text: these results are never null.
char* emptyGbk() {
  return static_cast<char*>(heapAllocZero(1));
}

// A process-heap block whose bytes the caller fills.
void* processHeapBlock(size_t n) {
  void* p = plat::HeapAlloc(plat::GetProcessHeap(), 0, n);
  if (p == nullptr) fatalOutOfMemory(n);
  return p;
}

}  // namespace

int32_t textUnits(Utf16ByteView bytes) {
  if (bytes.bytes == nullptr || bytes.size < 2) return 0;
  const char16_t* u = reinterpret_cast<const char16_t*>(bytes.bytes);
  const int32_t max = bytes.size / 2;
  int32_t n = 0;
#ifdef __SSE2__
  // Eight units at a time while none of them is NUL.
  const __m128i zero = _mm_setzero_si128();
  for (; n + 8 <= max; n += 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + n));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)) != 0) break;
  }
#endif
  while (n < max && u[n] != 0) n++;
  return n;
}

char16_t* heapCopyUnits(const char16_t* units, int32_t n, plat::Handle heap) {
  if (n <= 0 || units == nullptr || heap == nullptr) return nullptr;
  auto* t = static_cast<char16_t*>(plat::HeapAlloc(heap, 0, 2 * static_cast<size_t>(n) + 2));
  if (t == nullptr) return nullptr;
  memcpy(t, units, 2 * static_cast<size_t>(n));
  t[n] = 0;
  return t;
}

char16_t* heapCopyText(Utf16ByteView bytes, plat::Handle heap) {
  return heapCopyUnits(reinterpret_cast<const char16_t*>(bytes.bytes), textUnits(bytes), heap);
}

namespace {

// The hash of a member name: bytes from last to first, h = h × 961 + byte weight, which is the sum
// over the units of (high byte × 31 + low byte) × 961^i, i the unit's index (mod 2^32); a long name
// takes its units eight at a time.
constexpr uint32_t kHashStep = 961;
constexpr uint32_t hashPower(int i) {
  uint32_t p = 1;
  for (int k = 0; k < i; k++) p *= kHashStep;
  return p;
}
inline uint32_t unitWeight(uint32_t u) {
  return (u >> 8) * 31u + (u & 0xFFu);
}

}  // namespace

int32_t keyHash31(const char16_t* units, int32_t n) {
  if (units == nullptr || n <= 0) return 0;
  uint32_t h = 0;
  int32_t i = 0;
  uint32_t factor = 1;  // 961^i
#ifdef __SSE2__
  if (n >= 8) {
    const __m128i lo =
        _mm_set_epi16(static_cast<int16_t>(hashPower(7)), static_cast<int16_t>(hashPower(6)),
                      static_cast<int16_t>(hashPower(5)), static_cast<int16_t>(hashPower(4)),
                      static_cast<int16_t>(hashPower(3)), static_cast<int16_t>(hashPower(2)),
                      static_cast<int16_t>(hashPower(1)), static_cast<int16_t>(hashPower(0)));
    const __m128i hi = _mm_set_epi16(
        static_cast<int16_t>(hashPower(7) >> 16), static_cast<int16_t>(hashPower(6) >> 16),
        static_cast<int16_t>(hashPower(5) >> 16), static_cast<int16_t>(hashPower(4) >> 16),
        static_cast<int16_t>(hashPower(3) >> 16), static_cast<int16_t>(hashPower(2) >> 16),
        static_cast<int16_t>(hashPower(1) >> 16), static_cast<int16_t>(hashPower(0) >> 16));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      // (high byte × 31 + low byte) fits 16 bits.
      const __m128i w = _mm_add_epi16(_mm_and_si128(u, _mm_set1_epi16(0xFF)),
                                      _mm_mullo_epi16(_mm_srli_epi16(u, 8), _mm_set1_epi16(31)));
      // w × power mod 2^32 = w × (power's low half) + ((w × its high half) mod 2^16) << 16.
      const __m128i pl = _mm_mullo_epi16(w, lo), ph = _mm_mulhi_epu16(w, lo);
      const __m128i q = _mm_mullo_epi16(w, hi);
      __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(pl, ph), _mm_unpackhi_epi16(pl, ph));
      sum = _mm_add_epi32(sum,
                          _mm_add_epi32(_mm_unpacklo_epi16(zero, q), _mm_unpackhi_epi16(zero, q)));
      sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
      sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
      h += factor * static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
      factor *= hashPower(8);
    }
  }
#endif
  uint32_t tail = 0;
  for (int32_t k = n - 1; k >= i; k--) tail = tail * kHashStep + unitWeight(units[k]);
  return static_cast<int32_t>(h + factor * tail);
}

namespace gbk {
namespace {

// Each character to convert is followed by a NUL, so one platform call converts them all and
// the NULs cut the result into the characters' own conversions (a valid double-byte character
// never takes a NUL with it, and no character converts to a NUL). A character whose piece is
// not what one table entry can hold is left to the platform.
void buildEncode(Tables* t) {
  for (uint32_t u = 0; u < 65536; u++) t->encode[u] = kAskPlatform;
  t->encode[0] = 0;
  plat::Handle ph = plat::GetProcessHeap();
  const int32_t count = 65535 - 2048;  // every unit but NUL and the surrogates
  auto* src = static_cast<char16_t*>(plat::HeapAlloc(ph, 0, 4 * static_cast<size_t>(count)));
  auto* dst = static_cast<char*>(plat::HeapAlloc(ph, 0, 3 * static_cast<size_t>(count)));
  if (src != nullptr && dst != nullptr) {
    int32_t k = 0;
    for (uint32_t u = 1; u < 65536; u++) {
      if (u >= 0xD800 && u <= 0xDFFF) continue;
      src[k++] = static_cast<char16_t>(u);
      src[k++] = 0;
    }
    const int m =
        plat::WideCharToMultiByte(plat::kCodePageGbk, 0, src, k, dst, 3 * count, nullptr, nullptr);
    const auto* b = reinterpret_cast<const unsigned char*>(dst);
    int i = 0;
    for (int32_t e = 0; e < k && i < m; e += 2) {
      int j = i;
      while (j < m && b[j] != 0) j++;
      const int len = j - i;
      if (len == 1 && b[i] != 0) {
        t->encode[src[e]] = b[i];
      } else if (len == 2 && isLeadByte(b[i]) && isTrailByte(b[i + 1])) {
        t->encode[src[e]] = static_cast<uint16_t>(b[i] << 8 | b[i + 1]);
      }
      i = j + 1;
    }
  }
  plat::HeapFree(ph, 0, src);
  plat::HeapFree(ph, 0, dst);
}

void buildDecode(Tables* t) {
  memset(t->decode, 0, sizeof t->decode);
  t->high80 = t->highFF = 0;
  plat::Handle ph = plat::GetProcessHeap();
  const int32_t pairs = 126 * 190 + 2;  // every valid double-byte character, then 80 and FF
  auto* src = static_cast<char*>(plat::HeapAlloc(ph, 0, 3 * static_cast<size_t>(pairs)));
  auto* dst = static_cast<char16_t*>(plat::HeapAlloc(ph, 0, 6 * static_cast<size_t>(pairs)));
  if (src != nullptr && dst != nullptr) {
    int32_t k = 0;
    for (uint32_t lead = 0x81; lead <= 0xFE; lead++) {
      for (uint32_t trail = 0x40; trail <= 0xFE; trail++) {
        if (trail == 0x7F) continue;
        src[k++] = static_cast<char>(lead);
        src[k++] = static_cast<char>(trail);
        src[k++] = 0;
      }
    }
    src[k++] = static_cast<char>(0x80);
    src[k++] = 0;
    src[k++] = static_cast<char>(0xFF);
    src[k++] = 0;
    const int m = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, src, k, dst, 3 * pairs);
    int i = 0;
    for (int32_t e = 0; e < k && i < m;) {
      const auto* b = reinterpret_cast<const unsigned char*>(src + e);
      const bool pair = isLeadByte(b[0]);
      int j = i;
      while (j < m && dst[j] != 0) j++;
      if (j - i == 1) {
        if (pair) {
          t->decode[(b[0] - 0x81) * 256 + b[1]] = dst[i];
        } else if (b[0] == 0x80) {
          t->high80 = dst[i];
        } else {
          t->highFF = dst[i];
        }
      }
      i = j + 1;
      e += pair ? 3 : 2;
    }
  }
  plat::HeapFree(ph, 0, src);
  plat::HeapFree(ph, 0, dst);
}

struct Built {
  Tables t;
  Built() {
    buildEncode(&t);
    buildDecode(&t);
  }
};

}  // namespace

const Tables& tables() {
  // Static storage made on first use (thread-safe), released with the library that holds it.
  static const Built built;
  return built.t;
}

char* narrowByPlatform(const char16_t* units, int32_t n, char* out) {
  if (n <= 0) return out;
  const int m =
      plat::WideCharToMultiByte(plat::kCodePageGbk, 0, units, n, out, 2 * n, nullptr, nullptr);
  return m > 0 ? out + m : nullptr;
}

char* narrow(const char16_t* units, int32_t n, char* out) {
  const uint16_t* enc = tables().encode;
  int32_t i = 0;
  while (i < n) {
#ifdef __SSE2__
    // Sixteen ASCII units at a time, packed to bytes.
    const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xFF80));
    while (i + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
      const __m128i any = _mm_and_si128(_mm_or_si128(a, c), high);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, c));
      i += 16;
      out += 16;
    }
    if (i >= n) break;
#endif
    const char16_t u = units[i];
    if (u < 0x80) {
      *out++ = static_cast<char>(u);
      i++;
      continue;
    }
    const uint16_t c = enc[u];
    if (c == kAskPlatform) {
      int32_t j = i + 1;
      while (j < n && enc[units[j]] == kAskPlatform) j++;
      out = narrowByPlatform(units + i, j - i, out);
      if (out == nullptr) return nullptr;
      i = j;
      continue;
    }
    out = putEncoded(c, out);
    i++;
  }
  return out;
}

int64_t widen(const char* text, size_t len, char16_t* out) {
  const Tables& t = tables();
  const auto* b = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  char16_t* w = out;
  while (i < len) {
#ifdef __SSE2__
    // Sixteen ASCII bytes at a time, widened with zero high bytes.
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= len) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      if (_mm_movemask_epi8(v) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(v, zero));
      i += 16;
      w += 16;
    }
#endif
    if (i >= len) break;
    if (b[i] < 0x80) {
      *w++ = b[i++];
      continue;
    }
    // A run of double-byte characters (and single high bytes), with the ASCII bytes among them.
    do {
      const unsigned char c = b[i];
      char16_t u;
      if (c < 0x80) {
        u = c;
        i++;
      } else if (isLeadByte(c)) {
        if (i + 1 >= len || !isTrailByte(b[i + 1])) return -1;
        u = t.decode[(c - 0x81) * 256 + b[i + 1]];
        if (u == 0) return -1;
        i += 2;
      } else {
        u = c == 0x80 ? t.high80 : t.highFF;
        if (u == 0) return -1;
        i++;
      }
      *w++ = u;
    } while (i < len && (b[i] >= 0x80 || (i + 1 < len && b[i + 1] >= 0x80)));
  }
  return w - out;
}

}  // namespace gbk

namespace {

// A process-heap block of n bytes, not zeroed; running out of memory is fatal as for every
// plug-in text.
void* resultBlock(size_t n) {
  return processHeapBlock(n);
}

// Gives a result block its final size of `used` bytes: a large unused end is given back, a small
// one zeroed, so nothing but zeros follows the text.
void* fitBlock(void* p, size_t used, size_t cap) {
  if (cap - used > 256) {
    void* s = plat::HeapReAlloc(plat::GetProcessHeap(), 0, p, used);
    if (s != nullptr) return s;
  }
  memset(static_cast<char*>(p) + used, 0, cap - used);
  return p;
}

}  // namespace

Utf16ByteString gbkToUtf16(const char* text) {
  if (text == nullptr) text = "";
  const size_t len = strlen(text);
  if (len + 1 > 0x3FFFFFFF) return Utf16ByteString::empty();
  // A code page 936 byte never gives more than one unit, so len + 1 units always suffice.
  const size_t cap = 2 * (len + 1);
  auto* out = static_cast<char16_t*>(resultBlock(cap));
  int64_t n = ks::gbk::widen(text, len, out);
  if (n < 0) {
    // The NUL is converted too: the result is the units before it and one NUL unit.
    n = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, text, static_cast<int>(len + 1), out,
                                  static_cast<int>(len + 1)) -
        1;
    if (n < 0) {
      heapFree(out);
      return Utf16ByteString::empty();
    }
  }
  out[n] = 0;
  const int32_t size = static_cast<int32_t>(2 * n + 2);
  return Utf16ByteString::adopt(static_cast<uint8_t*>(fitBlock(out, size, cap)), size);
}

char16_t* gbkToHeapUtf16(const char* text, plat::Handle heap) {
  if (heap == nullptr) return nullptr;
  if (text == nullptr) text = "";
  const size_t len = strlen(text);
  if (len + 1 > 0x3FFFFFFF) return nullptr;
  auto* t = static_cast<char16_t*>(plat::HeapAlloc(heap, plat::kHeapZeroMemory, 2 * (len + 1)));
  if (t == nullptr) return nullptr;
  if (ks::gbk::widen(text, len, t) < 0 &&
      plat::MultiByteToWideChar(plat::kCodePageGbk, 0, text, static_cast<int>(len + 1), t,
                                static_cast<int>(len + 1)) <= 0) {
    plat::HeapFree(heap, 0, t);
    return nullptr;
  }
  return t;
}

char* utf16UnitsToGbk(const char16_t* units, int32_t n) {
  if (units == nullptr || n <= 0) return emptyGbk();
  if (n > 0x3FFFFFFF) return emptyGbk();
  // Code page 936 needs at most two bytes per unit; one more for the NUL.
  const size_t cap = 2 * static_cast<size_t>(n) + 1;
  auto* t = static_cast<char*>(processHeapBlock(cap));
  char* end = ks::gbk::narrow(units, n, t);
  if (end == nullptr) {
    memset(t, 0, cap);
    return t;
  }
  // The text ends at its first NUL, when the units held one.
  const auto* z = static_cast<const char*>(memchr(t, 0, static_cast<size_t>(end - t)));
  const size_t m = static_cast<size_t>((z != nullptr ? z : end) - t);
  t[m] = 0;
  return static_cast<char*>(fitBlock(t, m + 1, cap));
}

char* utf16ToGbk(const char16_t* units) {
  if (units == nullptr) return emptyGbk();
  return utf16UnitsToGbk(units, plat::lstrlenW(units));
}

char* utf16BytesToGbk(Utf16ByteView bytes) {
  if (bytes.bytes == nullptr) return emptyGbk();
  return utf16UnitsToGbk(reinterpret_cast<const char16_t*>(bytes.bytes), bytes.size / 2);
}

int formatDouble(double v, char* out) {
  auto r = std::to_chars(out, out + kNumberTextMax - 1, v);
  *r.ptr = 0;
  return static_cast<int>(r.ptr - out);
}

int formatInt64(int64_t v, char* out) {
  auto r = std::to_chars(out, out + kNumberTextMax - 1, v);
  *r.ptr = 0;
  return static_cast<int>(r.ptr - out);
}

int formatDoubleUtf16(double v, char16_t* out) {
  char buf[kNumberTextMax];
  const int n = formatDouble(v, buf);
  for (int i = 0; i <= n; i++) out[i] = static_cast<unsigned char>(buf[i]);
  return n;
}

int formatInt64Utf16(int64_t v, char16_t* out) {
  char buf[kNumberTextMax];
  const int n = formatInt64(v, buf);
  for (int i = 0; i <= n; i++) out[i] = static_cast<unsigned char>(buf[i]);
  return n;
}

}  // namespace ks

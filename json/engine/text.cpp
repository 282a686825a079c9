#include "json/engine/text.h"

#include <charconv>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/gbk.h"

namespace {

void* zalloc(plat::Handle heap, size_t n) {
  return plat::HeapAlloc(heap, plat::kHeapZeroMemory, n);
}

char* emptyGbk() {
  return static_cast<char*>(zalloc(plat::GetProcessHeap(), 1));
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

int32_t keyHash31(const char16_t* units, int32_t n) {
  // Bytes from last to first: for each unit (last first) its high byte, then its low byte.
  uint32_t h = 0;
  if (units != nullptr) {
    for (int32_t i = n - 1; i >= 0; i--) {
      const uint32_t u = units[i];
      h = h * 961u + (u >> 8) * 31u + (u & 0xFFu);
    }
  }
  return static_cast<int32_t>(h);
}

namespace {

// Code page 936 → UTF-16 for len bytes into out (room for len units); the units written, or
// -1 when the conversion fails. ASCII bytes are the same units in code page 936 and are widened
// here; each stretch that holds other bytes goes to MultiByteToWideChar whole, and ends only
// after a complete character and before a byte below 0x40 (never a lead or trail byte). A text
// with an incomplete or invalid double-byte character is converted in one call instead, so its
// result is exactly the platform's.
int widenGbk(const char* src, size_t len, char16_t* out) {
  const auto* b = reinterpret_cast<const unsigned char*>(src);
  size_t i = 0;
  size_t w = 0;
  while (i < len) {
#ifdef __SSE2__
    // Sixteen ASCII bytes at a time, widened with zero high bytes.
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= len) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      if (_mm_movemask_epi8(v) != 0) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w + 8), _mm_unpackhi_epi8(v, zero));
      i += 16;
      w += 16;
    }
#endif
    while (i < len && b[i] < 0x80) out[w++] = b[i++];
    if (i >= len) break;
    size_t j = i;
    while (j < len && b[j] >= 0x40) {
      if (ks::gbk::isLeadByte(b[j])) {
        if (ks::gbk::charLength(src, j, len) == 1) {
          const int n = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, src, static_cast<int>(len),
                                                  out, static_cast<int>(len));
          return n > 0 ? n : -1;
        }
        j += 2;
      } else {
        j++;
      }
    }
    const int n = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, src + i, static_cast<int>(j - i),
                                            out + w, static_cast<int>(len - w));
    if (n <= 0) return -1;
    w += static_cast<size_t>(n);
    i = j;
  }
  return static_cast<int>(w);
}

// Units of a code page 936 text of len bytes when every character in it is complete (ASCII,
// a single high byte, or a lead byte with a valid trail byte): each gives one UTF-16 unit in
// code page 936. -1 for a text with an incomplete or invalid character.
int64_t countGbkUnits(const char* src, size_t len) {
  const auto* b = reinterpret_cast<const unsigned char*>(src);
  size_t i = 0;
  int64_t units = 0;
  while (i < len) {
#ifdef __SSE2__
    while (i + 16 <= len) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
      if (_mm_movemask_epi8(v) != 0) break;
      i += 16;
      units += 16;
    }
#endif
    if (i >= len) break;
    const unsigned char c = b[i];
    if (ks::gbk::isLeadByte(c)) {
      if (ks::gbk::charLength(src, i, len) == 1) return -1;
      i += 2;
    } else {
      i++;
    }
    units++;
  }
  return units;
}

// UTF-16 → code page 936 for n units into out (room for 2n bytes); the bytes written, or -1.
// ASCII units are narrowed here; each stretch of other units goes to WideCharToMultiByte whole
// (a surrogate pair is never split: both its units are outside ASCII).
int narrowGbk(const char16_t* units, int32_t n, char* out, size_t cap) {
  int32_t i = 0;
  size_t w = 0;
  while (i < n) {
#ifdef __SSE2__
    // Sixteen ASCII units at a time, packed to bytes.
    const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xFF80));
    while (i + 16 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
      const __m128i any = _mm_and_si128(_mm_or_si128(a, c), high);
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, _mm_setzero_si128())) != 0xFFFF) break;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + w), _mm_packus_epi16(a, c));
      i += 16;
      w += 16;
    }
#endif
    while (i < n && units[i] < 0x80) out[w++] = static_cast<char>(units[i++]);
    if (i >= n) break;
    int32_t j = i + 1;
    while (j < n && units[j] >= 0x80) j++;
    const int m = plat::WideCharToMultiByte(plat::kCodePageGbk, 0, units + i, j - i, out + w,
                                            static_cast<int>(cap - w), nullptr, nullptr);
    if (m <= 0) return -1;
    w += static_cast<size_t>(m);
    i = j;
  }
  return static_cast<int>(w);
}

}  // namespace

Utf16ByteString gbkToUtf16(const char* text) {
  if (text == nullptr) text = "";
  const size_t len = strlen(text);
  if (len + 1 > 0x3FFFFFFF) return Utf16ByteString::empty();
  // A text of complete characters is converted straight into the result, whose size is known
  // from the count (a zeroed block, so its NUL unit is already there); any surprise falls back
  // to converting into a scratch block first.
  const int64_t count = countGbkUnits(text, len);
  if (count >= 0) {
    Utf16ByteString r(nullptr, static_cast<int32_t>(2 * count + 2));
    auto* out = reinterpret_cast<char16_t*>(const_cast<uint8_t*>(r.bytes()));
    if (count == 0 || widenGbk(text, len, out) == count) return r;
  }
  // A code page 936 byte never gives more than one unit, so len + 1 units always suffice.
  plat::Handle ph = plat::GetProcessHeap();
  auto* tmp = static_cast<char16_t*>(plat::HeapAlloc(ph, 0, 2 * (len + 1)));
  if (tmp == nullptr) return Utf16ByteString::empty();
  // The NUL is converted too: the result is the units before it and one NUL unit.
  const int n = widenGbk(text, len + 1, tmp);
  Utf16ByteString r = n > 0 ? Utf16ByteString::ofUnits(tmp, n - 1) : Utf16ByteString::empty();
  plat::HeapFree(ph, 0, tmp);
  return r;
}

char16_t* gbkToHeapUtf16(const char* text, plat::Handle heap) {
  if (heap == nullptr) return nullptr;
  if (text == nullptr) text = "";
  const size_t len = strlen(text);
  if (len + 1 > 0x3FFFFFFF) return nullptr;
  auto* t = static_cast<char16_t*>(plat::HeapAlloc(heap, plat::kHeapZeroMemory, 2 * (len + 1)));
  if (t == nullptr) return nullptr;
  if (widenGbk(text, len + 1, t) <= 0) {
    plat::HeapFree(heap, 0, t);
    return nullptr;
  }
  return t;
}

char* utf16UnitsToGbk(const char16_t* units, int32_t n) {
  if (units == nullptr || n <= 0) return emptyGbk();
  if (n > 0x3FFFFFFF) return emptyGbk();
  // Code page 936 needs at most two bytes per unit; one more for the NUL.
  plat::Handle ph = plat::GetProcessHeap();
  const size_t cap = 2 * static_cast<size_t>(n) + 1;
  auto* t = static_cast<char*>(plat::HeapAlloc(ph, 0, cap));
  if (t == nullptr) return nullptr;
  const int m = narrowGbk(units, n, t, cap - 1);
  if (m <= 0) {
    t[0] = 0;
    return t;
  }
  t[m] = 0;
  // Give back the unused half of a large mostly-ASCII block.
  if (cap > 4096 && static_cast<size_t>(m) + 1 < cap / 2) {
    void* s = plat::HeapReAlloc(ph, 0, t, static_cast<size_t>(m) + 1);
    if (s != nullptr) t = static_cast<char*>(s);
  }
  return t;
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

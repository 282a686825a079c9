// The host-function lookup in the API table text the host hands over.
//
// Input byte 0 chooses the form of the rest:
// - even: a table made from entries. The rest is split at NUL bytes; each piece of at least
//   5 bytes is an entry: a control byte (bits 0-1: blanks after the colon; bit 2: letters
//   after the digits), the address (4 bytes, little-endian) and the name (made well-formed
//   code page 936 without quotes). The lookup of every name must give the address of its
//   first entry, and a name that no entry has must give 0.
// - odd: raw text. The bytes up to the first NUL are the table, the next ones the name.
//   Whatever the lookup gives, a non-zero address needs the name's key in the table ("#引号"
//   in the name standing for a double quote).
// In both forms the table and the name sit in blocks of exactly their size, so a read past
// their end is seen by the address sanitizer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "fuzz/fuzz_check.h"

namespace ks {

namespace {

constexpr auto& kQuoteWord = KS_GBK("#引号");

struct Entry {
  std::string name;
  uint32_t address;
};

// The piece's bytes as a well-formed code page 936 name with no double quote (which would
// end the name) and not starting with a colon (which would let a key start at the closing
// quote of the entry before): single bytes below 0x80, or a lead byte 81-FE with a trail
// byte 40-FE other than 7F; anything else becomes 'x'. Never empty.
std::string cleanName(const std::string& raw) {
  std::string n;
  for (size_t i = 0; i < raw.size(); i++) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (gbkCharLength(raw, i) == 2) {
      n += raw.substr(i, 2);
      i++;
      continue;
    }
    n += (c < 0x80 && c != '"' && c != 0) ? static_cast<char>(c) : 'x';
  }
  // "#引号" in a name stands for a double quote in the lookup: keep it out of listed names.
  for (size_t q; (q = n.find(kQuoteWord)) != std::string::npos;) n[q] = 'x';
  if (n.empty() || n[0] == ':') n.insert(0, "n");
  return n;
}

// An exact-size heap copy of s; the caller frees it.
char* exactCopy(const std::string& s) {
  char* p = static_cast<char*>(malloc(s.size() + 1));
  memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

int32_t lookup(const HostApi& api, const std::string& name) {
  char* n = exactCopy(name);
  const int32_t address = api.LookupAddress(n);
  free(n);
  return address;
}

void fuzzEntries(const std::string& rest) {
  std::vector<Entry> entries;
  std::string table = "{";
  for (size_t a = 0; a <= rest.size();) {
    size_t b = rest.find('\0', a);
    if (b == std::string::npos) b = rest.size();
    const std::string piece = rest.substr(a, b - a);
    a = b + 1;
    if (piece.size() < 5) continue;
    const auto ctl = static_cast<unsigned char>(piece[0]);
    uint32_t address;
    memcpy(&address, piece.data() + 1, 4);
    Entry e{cleanName(piece.substr(5)), address};
    if (!entries.empty()) table += ',';
    table += '"' + e.name + "\":" + std::string(ctl & 3, ' ') + std::to_string(address);
    if (ctl & 4) table += "abc";
    entries.push_back(e);
  }
  table += '}';

  HostApi api;
  char* t = exactCopy(table);
  api.SetKeyAndTable("fuzz-key", t);
  free(t);
  auto firstAddress = [&](const std::string& name) -> int32_t {
    for (const Entry& e : entries)
      if (e.name == name) return static_cast<int32_t>(e.address);
    return 0;
  };
  for (const Entry& e : entries) {
    FUZZ_CHECK(lookup(api, e.name) == firstAddress(e.name));
    // Names next to a listed one: shorter, longer, and with a changed first byte.
    FUZZ_CHECK(lookup(api, e.name + "x") == firstAddress(e.name + "x"));
    size_t last = 0;  // start of the name's last character
    for (size_t i = 0; i < e.name.size(); i += gbkCharLength(e.name, i)) last = i;
    const std::string shorter = e.name.substr(0, last);
    if (!shorter.empty() && shorter[0] != ':')
      FUZZ_CHECK(lookup(api, shorter) == firstAddress(shorter));
  }
  FUZZ_CHECK(lookup(api, "\x01missing") == firstAddress("\x01missing"));
}

void fuzzRaw(const std::string& rest) {
  const size_t cut = rest.find('\0');
  const std::string table = rest.substr(0, cut);
  std::string name = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  name = name.substr(0, name.find('\0'));
  HostApi api;
  char* t = exactCopy(table);
  api.SetKeyAndTable("fuzz-key", t);
  free(t);
  const int32_t address = lookup(api, name);
  std::string key = '"' + name + "\":";
  for (size_t q; (q = key.find(kQuoteWord)) != std::string::npos;)
    key.replace(q, sizeof kQuoteWord - 1, "\"");
  FUZZ_CHECK(address == 0 || table.find(key) != std::string::npos);
}

}  // namespace

int fuzzOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 1) {
    fuzzRaw(rest);
  } else {
    fuzzEntries(rest);
  }
  return 0;
}

}  // namespace ks

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ks::fuzzOneInput(data, size);
}

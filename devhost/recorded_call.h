// One call of a host function as the development host records it: the function's name,
// the stack words it received and the texts some of them point to. The host side records
// every call the plug-in makes (devhost/host_side.h), and a recording stub keeps the calls
// it received (devhost/stub_table.h); each argument kind is read back one way, here.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ks {

namespace devhost {

struct RecordedCall {
  std::string name;             // the host function: UTF-8 on the host side, as given to a stub
  std::vector<uint32_t> words;  // the argument words as received, key word first
  // Word index → the text it points to: UTF-8 on the host side (a null pointer has no
  // entry), the bytes as they were for a stub (a null pointer is "").
  std::map<int, std::string> texts;

  // Words i (low) and i + 1 (high) as one 64-bit value; 0 when they are missing.
  uint64_t wordPairAt(size_t i) const {
    if (i + 1 >= words.size()) return 0;
    return static_cast<uint64_t>(words[i + 1]) << 32 | words[i];
  }
  int64_t int64At(size_t i) const { return static_cast<int64_t>(wordPairAt(i)); }
  double doubleAt(size_t i) const { return std::bit_cast<double>(wordPairAt(i)); }
  // The text of word i, or "" when the word has none.
  std::string textAt(int i) const {
    auto it = texts.find(i);
    return it == texts.end() ? std::string() : it->second;
  }
};

}  // namespace devhost

}  // namespace ks

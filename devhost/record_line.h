// One host call as the development host records it, and the record line format (see
// host_side.h): NAME TAB WORDS [TAB INDEX=TEXT]..., all UTF-8. Used by the host to write
// lines and by tests to read them back. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ks {

namespace devhost {

struct RecordedCall {
  std::string name;                  // the host function, UTF-8
  std::vector<uint32_t> words;       // the argument words as received, key word first
  std::map<int, std::string> texts;  // word index → the text it points to, UTF-8

  // The 64-bit argument in words i (low) and i + 1 (high); 0 when they are missing.
  int64_t int64At(size_t i) const;
  // The text of word i, or "" when the word has none.
  std::string textAt(int i) const;
};

// The line for a call, without its line end.
std::string formatRecordLine(const RecordedCall& call);
// Reads one line (a trailing CR or LF is ignored). False when it is not a record line.
bool parseRecordLine(std::string_view line, RecordedCall* call);
// Every record line of a text (such as a --record file); other lines are skipped.
std::vector<RecordedCall> parseRecordLines(std::string_view text);

}  // namespace devhost

}  // namespace ks

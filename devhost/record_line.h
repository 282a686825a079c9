// The record line of a host call (devhost/recorded_call.h): NAME TAB WORDS [TAB INDEX=TEXT]...,
// all UTF-8, as kRecordLineFormat describes it (--help prints that). Used by the host to write
// lines and by tests to read them back; the console's manifest lines escape their texts the same
// way. Thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "devhost/recorded_call.h"

namespace ks {

namespace devhost {

// The record line's format as --help describes it (UTF-8).
extern const char8_t kRecordLineFormat[];

// A text for one field of a record line: \ → \\, TAB → \t, LF → \n, CR → \r; and back (any
// other backslash is dropped before the character it escapes).
std::string escapeField(std::string_view text);
std::string unescapeField(std::string_view field);

// The line for a call, without its line end.
std::string formatRecordLine(const RecordedCall& call);
// Reads one line (a trailing CR or LF is ignored). False when it is not a record line.
bool parseRecordLine(std::string_view line, RecordedCall* call);
// Every record line of a text (such as a --record file); other lines are skipped.
std::vector<RecordedCall> parseRecordLines(std::string_view text);

}  // namespace devhost

}  // namespace ks

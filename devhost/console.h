// What the development host writes to standard output and standard error: UTF-8 text whose
// line ends are the system's (plat::kLineEnd; a CR LF inside a plug-in's text stays one line
// end). The streams must have been prepared with plat::PrepareStandardOutput by main().
// Thread-safe as stdio is.
#pragma once

#include <cstdio>
#include <string_view>

namespace ks {

namespace devhost {

// Writes text to f with every LF not preceded by CR written as the system's line end.
void writeText(FILE* f, std::string_view text);
// printf into writeText; null f writes nothing.
void print(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace devhost

}  // namespace ks

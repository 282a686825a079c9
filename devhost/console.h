// What the development host writes to standard output and standard error: UTF-8 text whose
// line ends are the system's (plat::kLineEnd; a CR LF inside a plug-in's text stays one line
// end). The streams must have been prepared with plat::PrepareStandardOutput by main().
// Thread-safe as stdio is.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace ks {

namespace devhost {

// Writes text to f with every LF not preceded by CR written as the system's line end.
void writeText(FILE* f, std::string_view text);
// printf into writeText; null f writes nothing. A text shorter than kInPlace bytes is made on
// the stack, so a report from the fault handler (a fault inside the allocator) gets out:
// only a longer one allocates.
constexpr size_t kInPlace = 4096;
void print(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with prefix written before the text.
void vprint(FILE* f, const char* prefix, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

}  // namespace devhost

}  // namespace ks

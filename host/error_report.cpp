// Placeholder until the error report lands.
#include "host/error_report.h"

#include <cstdio>

int KS_STDCALL ErrorReportHandler(int32_t, const char*) { return 1; }
void installErrorReportHandler() {}
// A null text prints as an empty one, since %s needs a valid pointer; exit code -1 is passed as
// the unsigned value 0xFFFFFFFF.
void fatalError(int32_t code, const char* text) {
  fprintf(stderr, "fatal %d %s\n", code, text ? text : "");
  plat::ExitProcess(static_cast<uint32_t>(-1));
}
void fatalOutOfMemory(size_t bytes) { fatalError(0, bytes ? "out of memory" : "out of memory"); }

// What the engine needs from the host boundary when it is built alone for fuzzing.
#include <cstdio>
#include <cstdlib>

#include "base/error_report.h"

void fatalOutOfMemory(size_t bytes) {
  fprintf(stderr, "out of memory (%zu bytes)\n", bytes);
  abort();
}
void fatalError(int32_t code, const char* text) {
  fprintf(stderr, "fatal error %d: %s\n", code, text ? text : "");
  abort();
}

// Faults on Windows: the development host's fault handler as the unhandled-exception filter,
// and standard output in binary mode with the console showing UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "platform/platform.h"

namespace ks::plat {

namespace {

// Turns an unhandled exception into a FaultReport for one registered function. SetFaultHandler
// stores that function here and installs onException, which runs on the faulting thread, names the
// code through kindOf, adds the data address where there is one and calls the function.
// PrepareStandardOutput is separate and sets up the streams and the console.
FaultHandler gHandler = nullptr;

const char* kindOf(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_IN_PAGE_ERROR:
      return "page error";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_PRIV_INSTRUCTION:
      return "privileged instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned data";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "array bounds exceeded";
    default:
      return "unhandled exception";
  }
}

LONG WINAPI onException(EXCEPTION_POINTERS* e) {
  if (gHandler == nullptr || e == nullptr || e->ExceptionRecord == nullptr)
    return EXCEPTION_CONTINUE_SEARCH;
  const EXCEPTION_RECORD& x = *e->ExceptionRecord;
  FaultReport r{};
  r.kind = kindOf(x.ExceptionCode);
  r.instruction = reinterpret_cast<uintptr_t>(x.ExceptionAddress);
  r.access = "";
  if ((x.ExceptionCode == EXCEPTION_ACCESS_VIOLATION ||
       x.ExceptionCode == EXCEPTION_IN_PAGE_ERROR) &&
      x.NumberParameters >= 2) {
    // For these two codes element 0 is 0 for a read, 1 for a write and 8 for a blocked execution,
    // and element 1 is the data address: a write through null gives "writing" at address 0.
    r.hasAddress = true;
    r.address = static_cast<uintptr_t>(x.ExceptionInformation[1]);
    r.access = x.ExceptionInformation[0] == 0   ? "reading"
               : x.ExceptionInformation[0] == 8 ? "executing"
                                                : "writing";
  }
  gHandler(r);
  // The search goes on, so the system's default handling still follows the report.
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void PrepareStandardOutput() {
  // Flushed before the mode changes, so that text already buffered keeps its newline translation;
  // afterwards "\n" goes out as one byte.
  fflush(stdout);
  fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  ::SetConsoleOutputCP(CP_UTF8);
}

void SetFaultHandler(FaultHandler handler) {
  gHandler = handler;
  ::SetUnhandledExceptionFilter(onException);
}

}  // namespace ks::plat

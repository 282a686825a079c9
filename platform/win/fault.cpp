// Faults on Windows: the development host's fault handler as the unhandled-exception filter,
// the module and nearest export of an address from the mapped image's own headers, and
// standard output in binary mode with the console showing UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace ks::plat {

namespace {

FaultHandler gHandler = nullptr;
InterruptHandler gInterrupt = nullptr;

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

BOOL WINAPI onConsoleControl(DWORD type) {
  if ((type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) || gInterrupt == nullptr) return FALSE;
  gInterrupt();
  return TRUE;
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

void SetInterruptHandler(InterruptHandler handler) {
  gInterrupt = handler;
  static const bool added = ::SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
  (void)added;
}

bool InputIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool FindAddressOrigin(uintptr_t address, AddressOrigin* origin) {
  *origin = AddressOrigin{};
  MEMORY_BASIC_INFORMATION m{};
  if (::VirtualQuery(reinterpret_cast<const void*>(address), &m, sizeof m) == 0 ||
      m.Type != MEM_IMAGE || m.AllocationBase == nullptr) {
    return false;
  }
  const auto* base = static_cast<const unsigned char*>(m.AllocationBase);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return false;
  if (::GetModuleFileNameA(reinterpret_cast<HMODULE>(m.AllocationBase), origin->module,
                           sizeof origin->module) == 0) {
    origin->module[0] = 0;
  }
  const uintptr_t rva = address - reinterpret_cast<uintptr_t>(base);
  origin->offset = rva;
  origin->debugAddress = static_cast<uintptr_t>(nt->OptionalHeader.ImageBase) + rva;
  // The export nearest at or before the address; a forwarder (an RVA inside the export
  // directory) names no code of this image.
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0 || dir.Size == 0) return true;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
  const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
  const char* best = nullptr;
  DWORD bestRva = 0;
  for (DWORD i = 0; i < exports->NumberOfNames; i++) {
    if (ordinals[i] >= exports->NumberOfFunctions) continue;
    const DWORD f = functions[ordinals[i]];
    if (f >= dir.VirtualAddress && f < dir.VirtualAddress + dir.Size) continue;
    if (f <= rva && (best == nullptr || f > bestRva)) {
      best = reinterpret_cast<const char*>(base + names[i]);
      bestRva = f;
    }
  }
  if (best != nullptr) {
    strncpy(origin->symbol, best, sizeof origin->symbol - 1);
    origin->symbolOffset = rva - bestRva;
  }
  return true;
}

}  // namespace ks::plat

// Faults on POSIX: the development host's fault handler behind SIGSEGV, SIGBUS, SIGILL and
// SIGFPE, run on an alternate stack so a stack overflow reaches it too, and the module and
// symbol of an address from the loader (dladdr). Standard output needs no preparing: bytes go
// out as written.
#include <dlfcn.h>
#include <link.h>
#include <ucontext.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/platform.h"
#include "platform/posix/path.h"

namespace ks::plat {

namespace {

FaultHandler gHandler = nullptr;
InterruptHandler gInterrupt = nullptr;

const char* kindOf(int signal, int code) {
  switch (signal) {
    case SIGSEGV:
      return "access violation (SIGSEGV)";
    case SIGBUS:
      return "bus error (SIGBUS)";
    case SIGILL:
      return "illegal instruction (SIGILL)";
    case SIGFPE:
      return code == FPE_INTDIV || code == FPE_FLTDIV ? "division by zero (SIGFPE)"
                                                      : "arithmetic fault (SIGFPE)";
    default:
      return "fault";
  }
}

void onSignal(int signal, siginfo_t* info, void* context) {
  FaultReport r{};
  r.kind = kindOf(signal, info != nullptr ? info->si_code : 0);
  r.access = "";
#if defined(__i386__)
  if (context != nullptr) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    r.instruction = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    // The page fault's error code: bit 4 an instruction fetch, bit 1 a write.
    const auto error = static_cast<uint32_t>(uc->uc_mcontext.gregs[REG_ERR]);
    if (signal == SIGSEGV) r.access = error & 16 ? "executing" : error & 2 ? "writing" : "reading";
  }
#else
  (void)context;
#endif
  r.hasAddress = info != nullptr && (signal == SIGSEGV || signal == SIGBUS);
  r.address = r.hasAddress ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
  if (gHandler != nullptr) gHandler(r);
  // The handler returned: end as the signal would have.
  struct sigaction d {};
  d.sa_handler = SIG_DFL;
  sigaction(signal, &d, nullptr);
  raise(signal);
}

void onInterrupt(int /*signal*/) {
  if (gInterrupt != nullptr) gInterrupt();
}

}  // namespace

void PrepareStandardOutput() {}

void SetFaultHandler(FaultHandler handler) {
  gHandler = handler;
  static char* stack = nullptr;
  if (stack == nullptr) {
    constexpr size_t kStackSize = 64 * 1024;
    stack = static_cast<char*>(malloc(kStackSize));
    if (stack != nullptr) {
      stack_t s{};
      s.ss_sp = stack;
      s.ss_size = kStackSize;
      sigaltstack(&s, nullptr);
    }
  }
  struct sigaction a {};
  a.sa_sigaction = onSignal;
  a.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&a.sa_mask);
  for (int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(s, &a, nullptr);
}

// No SA_RESTART: a read or wait the signal interrupts returns, so the caller sees it.
void SetInterruptHandler(InterruptHandler handler) {
  gInterrupt = handler;
  struct sigaction a {};
  a.sa_handler = onInterrupt;
  sigemptyset(&a.sa_mask);
  sigaction(SIGINT, &a, nullptr);
}

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool FindAddressOrigin(uintptr_t address, AddressOrigin* origin) {
  *origin = AddressOrigin{};
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return false;
  }
  if (info.dli_fname != nullptr && *info.dli_fname != 0) {
    strncpy(origin->module, info.dli_fname, sizeof origin->module - 1);
  } else {
    // The program itself: the loader keeps no path for it.
    posix::selfExecutable(origin->module, sizeof origin->module);
  }
  origin->offset = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
  origin->debugAddress = address - static_cast<uintptr_t>(map->l_addr);
  if (info.dli_sname != nullptr && info.dli_saddr != nullptr) {
    strncpy(origin->symbol, info.dli_sname, sizeof origin->symbol - 1);
    origin->symbolOffset = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
    origin->symbolHolds = true;
  }
  return true;
}

}  // namespace ks::plat

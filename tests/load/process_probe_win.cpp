// The few Windows functions the load test needs, declared here from their documented
// prototypes (32-bit layouts) so that only the platform layer includes the system headers.
#include <cstring>

#include "tests/load/process_probe.h"

namespace ks {

namespace {

struct MemoryInfo {  // MEMORY_BASIC_INFORMATION, 32-bit: 28 bytes
  void* baseAddress;
  void* allocationBase;
  uint32_t allocationProtect;
  uint32_t regionSize;
  uint32_t state;
  uint32_t protect;
  uint32_t type;
};
static_assert(sizeof(MemoryInfo) == 28, "MEMORY_BASIC_INFORMATION");

struct MemoryCounters {  // PROCESS_MEMORY_COUNTERS, 32-bit: 40 bytes
  uint32_t cb;
  uint32_t pageFaultCount;
  uint32_t peakWorkingSetSize;
  uint32_t workingSetSize;
  uint32_t quotaPeakPagedPoolUsage;
  uint32_t quotaPagedPoolUsage;
  uint32_t quotaPeakNonPagedPoolUsage;
  uint32_t quotaNonPagedPoolUsage;
  uint32_t pagefileUsage;  // private committed bytes
  uint32_t peakPagefileUsage;
};
static_assert(sizeof(MemoryCounters) == 40, "PROCESS_MEMORY_COUNTERS");

struct ThreadEntry {  // THREADENTRY32: 28 bytes
  uint32_t dwSize;
  uint32_t cntUsage;
  uint32_t th32ThreadID;
  uint32_t th32OwnerProcessID;
  int32_t tpBasePri;
  int32_t tpDeltaPri;
  uint32_t dwFlags;
};
static_assert(sizeof(ThreadEntry) == 28, "THREADENTRY32");

constexpr uint32_t kSnapThread = 0x4;
constexpr uint32_t kMemFree = 0x10000;
constexpr uint32_t kMemImage = 0x1000000;

}  // namespace

extern "C" {
__attribute__((dllimport, stdcall)) void* GetModuleHandleA(const char* name);
__attribute__((dllimport, stdcall)) uint32_t VirtualQuery(const void* address, MemoryInfo* info,
                                                          uint32_t size);
__attribute__((dllimport, stdcall)) void* GetCurrentProcess();
__attribute__((dllimport, stdcall)) int K32GetProcessMemoryInfo(void* process,
                                                                MemoryCounters* counters,
                                                                uint32_t size);
__attribute__((dllimport, stdcall)) uint32_t GetProcessHeaps(uint32_t count, void** heaps);
__attribute__((dllimport, stdcall)) void* CreateToolhelp32Snapshot(uint32_t flags, uint32_t pid);
__attribute__((dllimport, stdcall)) int Thread32First(void* snapshot, ThreadEntry* entry);
__attribute__((dllimport, stdcall)) int Thread32Next(void* snapshot, ThreadEntry* entry);
__attribute__((dllimport, stdcall)) int CloseHandle(void* handle);
__attribute__((dllimport, stdcall)) uint32_t GetCurrentProcessId();
__attribute__((dllimport, stdcall)) int GetProcessHandleCount(void* process, uint32_t* count);
}

namespace loadtest {

bool libraryMapped(const std::string& path, const void* address) {
  if (GetModuleHandleA(path.c_str()) != nullptr) return true;
  const size_t slash = path.find_last_of("\\/:");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (GetModuleHandleA(name.c_str()) != nullptr) return true;
  MemoryInfo info;
  memset(&info, 0, sizeof info);
  if (VirtualQuery(address, &info, sizeof info) == 0) return false;
  return info.state != kMemFree && info.type == kMemImage;
}

int64_t memoryInUse() {
  MemoryCounters c;
  memset(&c, 0, sizeof c);
  c.cb = sizeof c;
  if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return 0;
  return static_cast<int64_t>(c.pagefileUsage);
}

void steadyMemoryCount() {}  // the count is the process's committed bytes

bool icuMapped() {
  return false;  // the plug-in uses the system's own collation
}

int32_t heapCount() {
  return static_cast<int32_t>(GetProcessHeaps(0, nullptr));
}

int32_t threadCount() {
  void* snapshot = CreateToolhelp32Snapshot(kSnapThread, 0);
  if (snapshot == reinterpret_cast<void*>(intptr_t{-1})) return -1;
  ThreadEntry e;
  memset(&e, 0, sizeof e);
  e.dwSize = sizeof e;
  int32_t n = 0;
  const uint32_t self = GetCurrentProcessId();
  for (int more = Thread32First(snapshot, &e); more; more = Thread32Next(snapshot, &e)) {
    n += e.th32OwnerProcessID == self;
  }
  CloseHandle(snapshot);
  return n;
}

int32_t handleCount() {
  uint32_t n = 0;
  return GetProcessHandleCount(GetCurrentProcess(), &n) ? static_cast<int32_t>(n) : -1;
}

}  // namespace loadtest

}  // namespace ks

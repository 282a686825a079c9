// A deliberately faulty plug-in for the development host's own tests: a group message "crash"
// makes its group handler write through a bad pointer (in writeThroughBadPointer), "unasked"
// makes it call 输出日志 and 发送好友消息, which its manifest does not ask for, and a private
// message asks the host for a nickname (取昵称_从缓存), which the host answers only when a stub
// is set up for it. "crash-in-malloc" turns the C library's malloc into a trap and calls it:
// the plug-in crashes inside malloc, and an allocation the host makes while it reports the
// crash ends the process with status 97.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "api/host_api.h"
#include "plugin/plugin.h"

namespace {

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::取昵称_从缓存, KS_GBK("私聊时取昵称")},
};

// An address no process maps; volatile so the write is not optimised away.
int* volatile gBadPointer = reinterpret_cast<int*>(16);

int32_t askForNickname(const ks::PrivateMessageRecord*) {
  ks::HeapText nickname = ks::hostApi().取昵称_从缓存("10001");
  return nickname.get() != nullptr && *nickname.get() != 0 ? 1 : 0;
}

// The crash, in a function of its own that the crash report's command must find.
[[gnu::noinline]] void writeThroughBadPointer() {
  *gBadPointer = 1;  // the crashing line
}

// What malloc does once it is a trap: the plug-in's own call crashes; any later one is an
// allocation after the fault, which the process ends on.
int gTrapCalls = 0;
constexpr int kAllocatedAfterFault = 97;

[[gnu::noinline]] void* trappedMalloc(size_t) {
  if (gTrapCalls++ == 0) {
    *gBadPointer = 2;  // the crash inside malloc
    return nullptr;
  }
  static const char kLine[] = "faulty plug-in: malloc was called after the fault\n";
#if defined(_WIN32)
  _write(2, kLine, sizeof kLine - 1);
#else
  (void)!write(2, kLine, sizeof kLine - 1);
#endif
  _exit(kAllocatedAfterFault);
}

// The entry of the malloc every module of the process calls.
unsigned char* mallocEntry() {
#if defined(_WIN32)
  return reinterpret_cast<unsigned char*>(GetProcAddress(GetModuleHandleA("msvcrt.dll"), "malloc"));
#else
  void* (*entry)(size_t) = &malloc;
  return reinterpret_cast<unsigned char*>(entry);
#endif
}

bool makeWritable(unsigned char* at, size_t size) {
#if defined(_WIN32)
  DWORD old = 0;
  return VirtualProtect(at, size, PAGE_EXECUTE_READWRITE, &old) != 0;
#else
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t start = reinterpret_cast<uintptr_t>(at) & ~(page - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(at) + size;
  return mprotect(reinterpret_cast<void*>(start), end - start,
                  PROT_READ | PROT_WRITE | PROT_EXEC) == 0;
#endif
}

// Writes a jump to trappedMalloc over malloc's first instruction and calls malloc.
void crashInMalloc() {
  unsigned char* entry = mallocEntry();
  if (entry == nullptr || !makeWritable(entry, 5)) return;
  const auto target = reinterpret_cast<uintptr_t>(&trappedMalloc);
  const auto distance = static_cast<uint32_t>(target - (reinterpret_cast<uintptr_t>(entry) + 5));
  entry[0] = 0xE9;  // jmp rel32
  memcpy(entry + 1, &distance, sizeof distance);
  void* (*volatile allocate)(size_t) = &malloc;
  free(allocate(16));
}

// Two host functions of the permission list the manifest does not ask for.
void callUnasked(const ks::GroupMessageRecord* record) {
  ks::HeapText logged = ks::hostApi().输出日志("unasked");
  ks::HeapText sent = ks::hostApi().发送好友消息(record->selfAccount, record->fromAccount, "hi");
}

int32_t crashOnRequest(const ks::GroupMessageRecord* record) {
  if (record->messageText == nullptr) return 0;
  if (std::strcmp(record->messageText, "crash") == 0) writeThroughBadPointer();
  if (std::strcmp(record->messageText, "unasked") == 0) callUnasked(record);
  if (std::strcmp(record->messageText, "crash-in-malloc") == 0) crashInMalloc();
  return 0;
}

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Faulty",
                 .author = "tests",
                 .description = "crashes on request",
                 .version = "1",
                 .permissions = kPermissions},
    .handlers = {.group = &crashOnRequest, .privateMessage = &askForNickname},
};

// Kernel handles of the Linux build. Every real handle the platform layer gives out points
// at a HandleObject, so one CloseHandle releases them all: process handles from OpenProcess
// and the process and thread handles of CreateProcessA, events from CreateEventA. Internal to
// platform/posix. A handle object belongs to whoever holds the handle; CloseHandle frees it once.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>

#include "platform/platform.h"

namespace ks::plat::posix {

enum class HandleKind : uint32_t { kProcess = 1, kThread = 2, kEvent = 3 };

struct HandleObject {
  static constexpr uint32_t kMagic = 0x44485348;  // "HSHD": marks a live handle object
  uint32_t magic = kMagic;
  HandleKind kind = HandleKind::kProcess;
  // Releases the object and what it holds (delete it, reap a child...); returns the result
  // of CloseHandle. Called once; the object must not be used afterwards.
  bool (*close)(HandleObject* self) = nullptr;
};

// A process handle. OpenProcess makes a plain one; a launcher may derive from it to keep
// more state (exit status, reaped flag) and set its own close routine.
struct ProcessObject : HandleObject {
  pid_t pid = 0;
};

// The value GetCurrentProcess returns, as on Windows: not an object, never closed.
inline Handle currentProcessPseudoHandle() {
  return reinterpret_cast<Handle>(intptr_t{-1});
}

// The object behind h; null for null, the pseudo handle and anything not made here.
inline HandleObject* handleObject(Handle h) {
  if (h == nullptr || h == currentProcessPseudoHandle()) return nullptr;
  auto* o = static_cast<HandleObject*>(h);
  return o->magic == HandleObject::kMagic ? o : nullptr;
}

// The process id a process handle stands for (the pseudo handle gives getpid()); -1 when h
// is not a process handle.
inline pid_t processIdOf(Handle h) {
  if (h == currentProcessPseudoHandle()) return getpid();
  HandleObject* o = handleObject(h);
  if (o == nullptr || o->kind != HandleKind::kProcess) return -1;
  return static_cast<ProcessObject*>(o)->pid;
}

// WaitForSingleObject on an event (platform/posix/sync.cpp).
uint32_t waitEvent(HandleObject* event, uint32_t milliseconds);

}  // namespace ks::plat::posix

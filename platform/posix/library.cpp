// Modules and folders on POSIX: shared objects through dlopen, and the executable's path
// and the current folder in the backslash form the plug-in's path code cuts apart.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/path.h"

namespace ks::plat {
namespace {

// A plain array, as in the Windows file: a thread_local with a destructor would register a
// thread exit handler that keeps a library using this file from ever unloading.
thread_local char lastLoadError[512];

void noteLoadError() {
  const char* e = dlerror();
  snprintf(lastLoadError, sizeof lastLoadError, "%s", e != nullptr ? e : "unknown error");
}

}  // namespace

uint32_t GetModuleFileNameA(Handle module, char* buf, uint32_t size) {
  if (buf == nullptr || size == 0) return 0;
  char path[PATH_MAX];
  ssize_t n;
  if (module == nullptr) {
    n = static_cast<ssize_t>(posix::selfExecutable(path, sizeof path));
    if (n == 0) return 0;
  } else {
    link_map* map = nullptr;  // a handle from LoadLibraryA
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
      return 0;
    strncpy(path, map->l_name, sizeof path - 1);
    path[sizeof path - 1] = 0;
    n = static_cast<ssize_t>(strlen(path));
  }
  for (ssize_t i = 0; i < n; i++)
    if (path[i] == '/') path[i] = '\\';
  // Windows truncates into a too-small buffer, still ends it with a NUL and returns size.
  auto len = static_cast<uint32_t>(n);
  if (len >= size) {
    memcpy(buf, path, size - 1);
    buf[size - 1] = 0;
    return size;
  }
  memcpy(buf, path, len + 1);
  return len;
}

bool SetCurrentDirectoryA(const char* path) {
  if (path == nullptr || *path == 0) return false;
  return chdir(posix::posixPath(path).c_str()) == 0;
}

Handle LoadLibraryA(const char* path) {
  if (path == nullptr) return nullptr;
  Handle h = dlopen(posix::posixPath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) noteLoadError();
  return h;
}

void* GetProcAddress(Handle module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  dlerror();
  void* p = dlsym(module, name);
  if (p == nullptr) noteLoadError();
  return p;
}

bool FreeLibrary(Handle module) {
  if (module == nullptr) return false;
  if (dlclose(module) == 0) return true;
  noteLoadError();
  return false;
}

const char* LastLoadError() {
  return lastLoadError;
}

}  // namespace ks::plat

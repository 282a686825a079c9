// Files on Windows: the system's own functions, paths in the ANSI code page.
#include <windows.h>

#include "platform/platform.h"

namespace ks::plat {

// Checks, creates and deletes paths and reads whole files, turning a null or empty path away
// before any system call. Failure is reported as false or null. ReadWholeFile hands over a block
// of the process heap, which the caller must release to that heap.
bool FileExists(const char* path) {
  if (path == nullptr || *path == 0) return false;
  return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const char* path) {
  if (path == nullptr || *path == 0) return false;
  DWORD a = ::GetFileAttributesA(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would pass
  // as a directory.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDirectoryA(const char* path) {
  if (path == nullptr || *path == 0) return false;
  return ::CreateDirectoryA(path, nullptr) != 0;
}

bool DeleteFileA(const char* path) {
  if (path == nullptr || *path == 0) return false;
  return ::DeleteFileA(path) != 0;
}

unsigned char* ReadWholeFile(const char* path, size_t* size) {
  if (size != nullptr) *size = 0;
  if (path == nullptr || *path == 0) return nullptr;
  HANDLE f = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER li;
  if (!::GetFileSizeEx(f, &li) || li.QuadPart < 0 || li.QuadPart >= 0x7FFFFFFF) {
    ::CloseHandle(f);
    return nullptr;
  }
  // The size is a first guess; a file that grows while it is read is read to its end.
  size_t cap = static_cast<size_t>(li.QuadPart) + 1;
  size_t len = 0;
  HANDLE heap = ::GetProcessHeap();
  // The spare byte lets the end show without growing the block: 10 bytes give cap 11, the first
  // read brings len to 10, the second asks for 1 byte and gets 0.
  auto* buf = static_cast<unsigned char*>(::HeapAlloc(heap, 0, cap));
  while (buf != nullptr) {
    if (len == cap) {
      // Doubling stops at 0x40000000, which keeps cap below 2^31; past that the read fails.
      size_t more = cap < 0x40000000 ? cap * 2 : 0;
      auto* grown = more ? static_cast<unsigned char*>(::HeapReAlloc(heap, 0, buf, more)) : nullptr;
      if (grown == nullptr) {
        ::HeapFree(heap, 0, buf);
        buf = nullptr;
        break;
      }
      buf = grown;
      cap = more;
    }
    DWORD got = 0;
    if (!::ReadFile(f, buf + len, static_cast<DWORD>(cap - len), &got, nullptr)) {
      ::HeapFree(heap, 0, buf);
      buf = nullptr;
      break;
    }
    if (got == 0) break;
    len += got;
  }
  ::CloseHandle(f);
  if (buf == nullptr) return nullptr;
  // An empty file still yields a block, so a null result means failure.
  if (len == 0) buf[0] = 0;
  if (size != nullptr) *size = len;
  return buf;
}

bool CopyFileA(const char* from, const char* to, bool failIfExists) {
  if (from == nullptr || to == nullptr || *from == 0 || *to == 0) return false;
  return ::CopyFileA(from, to, failIfExists ? TRUE : FALSE) != 0;
}

bool GetFileStamp(const char* path, FileStamp* stamp) {
  if (path == nullptr || *path == 0 || stamp == nullptr) return false;
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &a) ||
      (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  stamp->size = (static_cast<uint64_t>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
  stamp->writeTime = (static_cast<uint64_t>(a.ftLastWriteTime.dwHighDateTime) << 32) |
                     a.ftLastWriteTime.dwLowDateTime;
  return true;
}

uint32_t GetFullPathNameA(const char* path, uint32_t size, char* buf, char** filePart) {
  return ::GetFullPathNameA(path, size, buf, filePart);
}

}  // namespace ks::plat

// What the load test asks of the process it runs in, one implementation per system
// (process_probe_posix.cpp, process_probe_win.cpp; CMake picks one).
#pragma once

#include <cstdint>
#include <string>

namespace ks {

namespace loadtest {

// Whether anything of the library file at path, or the memory at address (an export of it
// while it was loaded), is still mapped into the process.
bool libraryMapped(const std::string& path, const void* address);
// The process's memory in use, in bytes: the heap blocks in use (every arena of the C
// library's allocator, mapped blocks included) on Linux, where resident pages would move with
// transparent huge pages and the allocator's trimming; the private committed bytes on Windows.
// Used to see growth over many cycles, not as an absolute figure.
int64_t memoryInUse();
// Call before the first thread starts: makes memoryInUse steady. On Linux every thread then
// allocates from the one arena; otherwise the C library makes a further arena whenever
// threads happen to contend, and each adds its own header (some 1.1 kB) to the count.
void steadyMemoryCount();
// Whether any ICU library is mapped into the process (always false where ICU is not a library
// of its own that a host might or might not load).
bool icuMapped();
// Number of heaps of the process (Windows), -1 where the system has no such count.
int32_t heapCount();
// Threads of the process (Linux, its task list; Windows, the system's thread snapshot) and
// its open handles (Linux, file descriptors; Windows, the process's handle count).
int32_t threadCount();
int32_t handleCount();

}  // namespace loadtest

}  // namespace ks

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
// The process's own memory in kB: resident pages on Linux, private committed bytes on
// Windows. Used to see growth over many cycles, not as an absolute figure.
int64_t processMemoryKb();
// Number of heaps of the process (Windows), -1 where the system has no such count.
int32_t heapCount();

}  // namespace loadtest

}  // namespace ks

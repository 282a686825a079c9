// The operating-system functions Kestrune calls, declared once.
// Each keeps the name and contract of the Windows function it stands for; the
// Windows build forwards to the real one, the Linux build implements it on POSIX
// (iconv for code page 936, ICU for linguistic order). UTF-16 text is char16_t.
// Paths are Windows paths: the Linux build turns each '\' character (stepping by GBK
// characters, platform/gbk.h) into '/' at the system call.
// Thread behaviour is that of the Windows function unless a comment says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling convention of every export, host function and method-table routine.
#define KS_STDCALL __attribute__((stdcall))

// Symbol name of an export whose name is not an identifier (初始化). The Windows
// build names exports in its .def file; the Linux build names the ELF symbol here.
#ifdef _WIN32
#define KS_EXPORT_NAME(bytes)
#define KS_EXPORT extern "C"
#else
#define KS_EXPORT_NAME(bytes) __asm__(bytes)
#define KS_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Runs onLoad() when the library is loaded into a process and onUnload() when it is
// unloaded: DllMain on Windows, an ELF constructor and destructor on Linux. Written once,
// in the file that defines the exports.
#ifdef _WIN32
#define KS_LIBRARY_LIFECYCLE(onLoad, onUnload)                            \
  extern "C" int KS_STDCALL DllMain(void*, unsigned long reason, void*) { \
    if (reason == 1) onLoad();   /* DLL_PROCESS_ATTACH */                 \
    if (reason == 0) onUnload(); /* DLL_PROCESS_DETACH */                 \
    return 1;                                                             \
  }
#else
#define KS_LIBRARY_LIFECYCLE(onLoad, onUnload)                \
  __attribute__((constructor)) static void ksLibraryLoad() {  \
    onLoad();                                                 \
  }                                                           \
  __attribute__((destructor)) static void ksLibraryUnload() { \
    onUnload();                                               \
  }
#endif

namespace ks::plat {

using Handle = void*;

// ---- memory -------------------------------------------------------------
constexpr uint32_t kHeapZeroMemory = 0x00000008;

// The process default heap; never null.
Handle GetProcessHeap();
// A new growable heap; null on failure. options and sizes as on Windows (0 = growable).
Handle HeapCreate(uint32_t options, size_t initialSize, size_t maximumSize);
// n bytes from heap (n = 0 gives a valid minimal block); zeroed with kHeapZeroMemory.
// Null on exhaustion or a null heap. Free with HeapFree on the same heap.
void* HeapAlloc(Handle heap, uint32_t flags, size_t n);
// Resizes p (null p is not allowed); new bytes zeroed with kHeapZeroMemory. Null on failure,
// p then stays valid.
void* HeapReAlloc(Handle heap, uint32_t flags, void* p, size_t n);
// Frees p; a null p is accepted and returns true.
bool HeapFree(Handle heap, uint32_t flags, void* p);
// Size of the block p: the size asked for on Windows, at least that on Linux.
size_t HeapSize(Handle heap, uint32_t flags, const void* p);
// Destroys a heap made by HeapCreate; false for a null heap. Windows frees every block still
// in it; on Linux the blocks belong to the C allocator and stay (a block left in a destroyed
// heap is a leak the sanitizers report).
bool HeapDestroy(Handle heap);

// Allocation faults, for tests only: after FailNthAllocation(n, heap) the nth HeapAlloc or
// HeapReAlloc from then on that asks `heap` (null: any heap) fails as on exhaustion (null; a
// block given to HeapReAlloc stays as it was). Only that one call fails; n = 0 disarms. The
// product never arms it: unarmed, a call reads one atomic word and behaves as without the
// switch. Each program and each library has its own switch (the platform layer is linked into
// each); arm it on the thread whose calls are counted, as other threads' calls count too.
void FailNthAllocation(uint32_t n, Handle heap = nullptr);
// Calls counted since the last FailNthAllocation, the failed one included: a sweep over n is
// done once an operation makes fewer than n counted calls.
uint32_t CountedAllocations();

// ---- synchronisation ----------------------------------------------------
// Same size as the 32-bit Windows record (24 bytes) so object records keep their layout.
struct CriticalSection {
  alignas(4) unsigned char opaque[24];
};
static_assert(sizeof(CriticalSection) == 24, "CRITICAL_SECTION is 24 bytes on 32-bit Windows");

// Sets up a recursive lock in a zero-filled record; always true.
bool InitializeCriticalSectionAndSpinCount(CriticalSection* cs, uint32_t spinCount);
void EnterCriticalSection(CriticalSection* cs);
void LeaveCriticalSection(CriticalSection* cs);
void DeleteCriticalSection(CriticalSection* cs);

// ---- text ---------------------------------------------------------------
constexpr unsigned kCodePageGbk = 936;
constexpr unsigned kCodePageUtf8 = 65001;

// Length in code units up to the first NUL; a null s gives 0.
int lstrlenW(const char16_t* s);
// Linguistic comparison in the user's order (case-insensitive first, then lower before
// upper: "a" < "A" < "b" < "C"); -1, 0 or 1. lstrcmpiW ignores case entirely. A null text
// sorts before every other text, "" included; two nulls are equal. Linux: ICU root order
// (Han by code point, not by pinyin).
// Texts with the same code units always compare equal; thread-safe.
int lstrcmpW(const char16_t* a, const char16_t* b);
int lstrcmpiW(const char16_t* a, const char16_t* b);
// First occurrence of needle in hay (case-sensitive), or null. An empty needle gives null.
const char16_t* StrStrW(const char16_t* hay, const char16_t* needle);
// Optional '-', then decimal digits (no leading blank, no '+': " 5" and "+5" give 0);
// 0 when none. Overflow wraps to 32 bits.
int StrToIntW(const char16_t* s);
constexpr uint32_t kStifDefault = 0;
constexpr uint32_t kStifSupportHex = 1;
// Leading blanks (space, tab, CR, LF, VT, FF), optional sign, decimal digits; with
// kStifSupportHex also "0x…"/"0X…" (the sign is then ignored: "-0x1A" gives 26). False, *out
// untouched, when no digits follow. Overflow wraps to 32 bits.
bool StrToIntExW(const char16_t* s, uint32_t flags, int* out);
// The C library's _wtoi64 on UTF-16: Unicode blanks, optional sign, decimal digits; 0 when
// none. Overflow wraps modulo 2^64 as the system runtime (msvcrt.dll) does.
int64_t wtoi64(const char16_t* s);

// As on Windows: srcLen -1 means "through the NUL" (counted in the result); srcLen 0 fails.
// dstLen 0 asks for the size in units. Returns the units/bytes written (or needed), 0 on
// failure (unknown code page, dst too small). Invalid input becomes a replacement: '?' for
// code page 936 (a lead byte takes the next byte with it unless that is NUL), U+FFFD for
// UTF-8; with MB_ERR_INVALID_CHARS (8) invalid input fails instead.
int MultiByteToWideChar(unsigned codePage, uint32_t flags, const char* src, int srcLen,
                        char16_t* dst, int dstLen);
// Code page 936: best-fit characters as on Windows (unless WC_NO_BEST_FIT_CHARS), other
// unmappable units (every surrogate) become *defaultChar or '?', *usedDefault tells.
// UTF-8: a lone surrogate becomes U+FFFD; defaultChar and usedDefault must be null.
int WideCharToMultiByte(unsigned codePage, uint32_t flags, const char16_t* src, int srcLen,
                        char* dst, int dstLen, const char* defaultChar, bool* usedDefault);

// ---- processes and time -------------------------------------------------
struct FileTime {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};
struct SystemTime {
  uint16_t wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
static_assert(sizeof(FileTime) == 8 && sizeof(SystemTime) == 16, "Windows layouts");

constexpr uint32_t kProcessAllAccess = 0x1F0FFF;
constexpr uint32_t kTimeForce24HourFormat = 0x00000008;

// Pseudo handle of the calling process; closing it does nothing. On Linux every other
// handle is an object of platform/posix/handle.h, freed by CloseHandle.
Handle GetCurrentProcess();
// Id of the calling process.
uint32_t GetCurrentProcessId();
// Null when the process does not exist.
Handle OpenProcess(uint32_t access, bool inherit, uint32_t pid);
// Creation, exit, kernel and user times of a process. False (outputs untouched) on failure.
// Linux: creation time to 1/100 s from /proc; exit time 0 while the process runs.
bool GetProcessTimes(Handle process, FileTime* creation, FileTime* exit, FileTime* kernel,
                     FileTime* user);
bool CloseHandle(Handle h);
// UTC → local time by the offset of the machine's zone now (TZ on Linux), as Windows does:
// not the offset in force at the time converted.
bool FileTimeToLocalFileTime(const FileTime* utc, FileTime* local);
bool FileTimeToSystemTime(const FileTime* ft, SystemTime* st);
// OLE automation date (days since 1899-12-30; before that the day counts down and the
// fraction still counts the time of day: -1.25 is 1899-12-29 06:00). Return 1 on success,
// 0 on failure. The range is 100-01-01 … 9999-12-31. SystemTimeToVariantTime ignores
// milliseconds, rolls fields beyond their range over (day 0, 25:00) and reads years 0-29 as
// 2000-2029, 30-99 as 1930-1999; month > 12 or day > 31 fail. VariantTimeToSystemTime
// rounds to the nearest second.
int SystemTimeToVariantTime(const SystemTime* st, double* date);
int VariantTimeToSystemTime(double date, SystemTime* st);
// Fills the picture (d dd ddd dddd M MM MMM MMMM y yy yyyy / h hh H HH m mm s ss t tt;
// 'quoted text', '' inside quotes is a quote) into buf; returns bytes written including the
// NUL (bufSize 0: bytes needed), 0 when buf is too small or the date or time invalid.
// With kTimeForce24HourFormat "h"/"hh" count 0-23. A null st is the current local time.
// Linux: names and AM/PM in English, the only flag honoured is kTimeForce24HourFormat.
int GetDateFormatA(uint32_t locale, uint32_t flags, const SystemTime* st, const char* format,
                   char* buf, int bufSize);
int GetTimeFormatA(uint32_t locale, uint32_t flags, const SystemTime* st, const char* format,
                   char* buf, int bufSize);
// Current local date and time.
void GetLocalTime(SystemTime* st);

// Path of the executable when module is null, of a LoadLibraryA module otherwise; the
// Linux build gives it with backslashes for '/'. Length written without the NUL; a too-small
// buffer gets the truncated path with a NUL and the result is size. 0 on failure.
uint32_t GetModuleFileNameA(Handle module, char* buf, uint32_t size);
bool SetCurrentDirectoryA(const char* path);
// Ends the process at once with the given code; Linux: code & 0xFF (255 for -1), stdio
// flushed first, no exit handlers run.
[[noreturn]] void ExitProcess(uint32_t code);

// ---- user interface -----------------------------------------------------
constexpr uint32_t kMbIconExclamation = 0x30;
constexpr uint32_t kMbTaskModal = 0x2000;
// Shows a message box and waits until it is closed; the Linux build writes the title and
// the body (converted from code page 936 to UTF-8) to standard error between two marker
// lines and returns IDOK (1).
int MessageBoxA(Handle owner, const char* text, const char* caption, uint32_t type);

// ---- files and programs -------------------------------------------------
struct ProcessInformation {
  Handle hProcess;
  Handle hThread;
  uint32_t dwProcessId;
  uint32_t dwThreadId;
};
constexpr uint32_t kInfinite = 0xFFFFFFFF;

// Starts cmdLine (split as Windows programs split it; the first word names the program,
// ".exe" added when missing) from the current directory with its window hidden.
// False when it cannot start. Close both handles of pi.
bool CreateProcessA(const char* cmdLine, bool hideWindow, ProcessInformation* pi);
// Waits for a process handle; returns 0 when it ended.
uint32_t WaitForSingleObject(Handle h, uint32_t milliseconds);
bool FileExists(const char* path);
// Whether path names an existing folder.
bool IsDirectory(const char* path);
// Creates one folder level; false when it exists or cannot be made.
bool CreateDirectoryA(const char* path);
bool DeleteFileA(const char* path);
// The whole file into a new block on the process heap (*size bytes; a 1-byte zero block
// for an empty file). Null when the file is missing or unreadable. Free with HeapFree.
unsigned char* ReadWholeFile(const char* path, size_t* size);
// The calling program's command line as its parent gave it to CreateProcessA (the Linux
// build passes it to the child in KS_CMDLINE; without it, the arguments joined). Static.
const char* GetCommandLineA();
// Copies the file from to the path to, replacing it unless failIfExists; false on failure.
bool CopyFileA(const char* from, const char* to, bool failIfExists);
// What tells one state of a file from the next: its size and its last write time (Windows,
// 100 ns units; Linux, nanoseconds). False, *stamp untouched, for a missing file or a folder.
struct FileStamp {
  uint64_t size;
  uint64_t writeTime;
  bool operator==(const FileStamp&) const = default;
};
bool GetFileStamp(const char* path, FileStamp* stamp);
// The full path of path, relative ones taken from the current folder, into buf; returns
// its length without the NUL, or the size needed (NUL included) when buf is too small; 0 on
// failure. filePart, when not null, gets the start of the file name in buf. Linux: with
// backslashes for '/', and "." and ".." left as they are.
uint32_t GetFullPathNameA(const char* path, uint32_t size, char* buf, char** filePart);

// ---- libraries (development host) ---------------------------------------
// Null on failure; LastLoadError then describes why.
Handle LoadLibraryA(const char* path);
void* GetProcAddress(Handle module, const char* name);
bool FreeLibrary(Handle module);
const char* LastLoadError();

// ---- console and faults (development host) ------------------------------
// The line end of text the program writes to standard output and standard error after
// PrepareStandardOutput: CR LF on Windows, LF on Linux.
// kWindowsBuild tells the Windows build from the Linux one where a message must differ.
#ifdef _WIN32
constexpr const char kLineEnd[] = "\r\n";
constexpr bool kWindowsBuild = true;
#else
constexpr const char kLineEnd[] = "\n";
constexpr bool kWindowsBuild = false;
#endif
// Makes standard output and standard error take bytes as written (Windows: binary mode, so
// a CR LF written stays CR LF, and the console shows UTF-8); Linux: nothing to do.
void PrepareStandardOutput();

// A fault of the process's own code, as the fault handler receives it.
struct FaultReport {
  const char* kind;       // "access violation", "illegal instruction", "division by zero", ...
  uintptr_t instruction;  // the address of the faulting instruction (0 when unknown)
  uintptr_t address;      // the address the faulting access touched, when hasAddress
  bool hasAddress;
  const char* access;  // "reading", "writing", "executing" or "" when the system does not say
};
using FaultHandler = void (*)(const FaultReport& report);
// Calls handler on the faulting thread when the process faults (access violation, bus error,
// illegal instruction, division by zero, stack overflow): Linux, a signal handler on an
// alternate stack for SIGSEGV, SIGBUS, SIGILL and SIGFPE; Windows, the unhandled-exception
// filter (faults a frame of the code handles itself stay its own). The handler must end the
// process (ExitProcess); if it returns, the process ends as it would have without it. One
// handler per process; a later call replaces it.
void SetFaultHandler(FaultHandler handler);

// Ctrl-C at the console: handler runs instead of the process ending (Linux, a SIGINT
// handler, so only async-signal-safe work: set a flag; Windows, the console's handler for
// Ctrl-C and Ctrl-Break, on a thread of its own). A child program at the same console gets
// the Ctrl-C as well. One handler per process; a later call replaces it.
using InterruptHandler = void (*)();
void SetInterruptHandler(InterruptHandler handler);

// Runs the calling program's own executable again with args (argCount texts, UTF-8, the
// program's name not among them; Windows: a command line quoted as CommandLineToArgvW splits
// it, started wide so every character survives) and waits for its end. It has no standard
// input; its standard output and standard error go together into one pipe, whose bytes are
// handed to sink as they arrive. *exitCode gets its exit status (Linux: 128 + the signal for
// a program a signal ended). False, nothing run, when it cannot start.
using OutputSink = void (*)(void* context, const char* bytes, size_t n);
bool RunSelf(const char* const* args, int argCount, OutputSink sink, void* context,
             uint32_t* exitCode);

// Where an address of the process lies, for a crash report.
struct AddressOrigin {
  char module[260];        // path of the module (the program or a library) whose image holds it
  uintptr_t offset;        // the address less the module's load address
  uintptr_t debugAddress;  // the address as the module's debug information and addr2line count
                           // it: Linux, less the load bias (the offset in a shared library);
                           // Windows, the image's preferred ImageBase plus the offset
  char symbol[128];        // the nearest symbol as the image names it, or "" (bytes, cut short)
  uintptr_t symbolOffset;  // the address less the symbol's
  bool symbolHolds;        // the symbol's extent is known to hold the address
};
// Fills *origin for address; false (*origin empty) when no module holds it. The symbol is,
// Linux, the dynamic symbol whose extent holds the address (dladdr), so symbolHolds; Windows,
// the export nearest at or before it (the export table records no extent, so the address may
// lie in code of the image's own after it). The module path: Linux, as
// the loader has it ('/' kept, for a shell command), else the program's /proc/self/exe;
// Windows, GetModuleFileNameA's. No allocation, and only the loader's own lock, so the fault
// handler may call it.
bool FindAddressOrigin(uintptr_t address, AddressOrigin* origin);

// ---- threads of the process (development host) --------------------------
// Id of the calling thread: Windows, the system's thread id; Linux, the kernel's thread id
// (the number /proc/self/task lists; the process id for the main thread).
uint32_t GetCurrentThreadId();

// One thread of the calling process, as ListProcessThreads gives it.
struct ThreadEntry {
  uint32_t id;             // as GetCurrentThreadId gives it on the thread itself
  uintptr_t startAddress;  // Windows: the address it was started at (0 when the system does
                           // not say); Linux: 0, the system keeps none
  char name[32];           // Linux: its name (/proc/self/task/ID/comm); Windows: ""
};
// The threads of the calling process that are running (not ended), at most capacity of them
// into out; returns how many there are (more than capacity when out was too small), -1 when
// the system cannot list them. Windows: a Toolhelp32 snapshot, each thread's start address
// from the system's thread information and its exit code (an ended thread whose handle is
// still open is not listed); Linux: /proc/self/task.
int ListProcessThreads(ThreadEntry* out, int capacity);

// Ends the calling process at once with code, as TerminateProcess on GetCurrentProcess(): no
// exit handlers and no library's unload code run (Windows: no DLL detach), so it ends a
// process whose other thread is stuck, a lock of the loader held. stdio is not flushed.
// Linux: only the calling process can be ended this way; false for any other handle.
bool TerminateProcess(Handle process, uint32_t code);

}  // namespace ks::plat

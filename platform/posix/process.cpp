// Programs on POSIX. A command line is split into arguments the way a Windows program's
// start-up code splits its own, its first word is found as Windows finds a program (a
// Windows path, ".exe" added when the name has none, relative to the current directory),
// and the program is started with posix_spawn. The child gets the whole command line in
// KS_CMDLINE, which GetCommandLineA reads back, so a tool sees the line it was given. The
// program itself runs again (RunSelf) from its argument list, its output through a pipe.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/handle.h"
#include "platform/posix/path.h"

namespace ks::plat {
namespace {

constexpr uint32_t kWaitObject0 = 0;
constexpr uint32_t kWaitTimeout = 0x102;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr const char kCmdLineVar[] = "KS_CMDLINE=";

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The program word: up to the next quote when it opens with one, else up to a blank.
// Backslashes are plain characters here, as they are in a path.
const char* programWord(const char* s, std::string* out) {
  out->clear();
  if (*s == '"') {
    ++s;
    while (*s && *s != '"') out->push_back(*s++);
    if (*s == '"') ++s;
  } else {
    while (*s && !isBlank(*s)) out->push_back(*s++);
  }
  return s;
}

// The arguments after the program word, by the rules of CommandLineToArgvW, read by GBK
// characters as the Windows start-up code reads an ANSI command line:
// 2n backslashes before a quote give n backslashes and the quote opens or closes a quoted
// part; 2n+1 backslashes before a quote give n backslashes and a literal quote; other
// backslashes are literal. A run of quotes counts modulo three: every third quote is a
// literal one, and a quote right after a closing one inside a quoted part stays literal.
void splitArguments(const char* s, std::vector<std::string>* args) {
  while (isBlank(*s)) ++s;
  if (*s == 0) return;
  std::string cur;
  int quotes = 0;  // 1 inside a quoted part
  size_t slashes = 0;
  bool pending = true;
  while (*s) {
    char c = *s;
    if (ks::gbk::charLength(s) == 2) {  // a double-byte character: its 5C is no backslash
      cur.append(s, 2);
      slashes = 0;
      s += 2;
      continue;
    }
    if (isBlank(c) && quotes == 0) {
      args->push_back(cur);
      cur.clear();
      pending = false;
      while (isBlank(*s)) ++s;
      if (*s) pending = true;
      slashes = 0;
      continue;
    }
    if (c == '\\') {
      cur.push_back(c);
      ++slashes;
      ++s;
      continue;
    }
    if (c == '"') {
      cur.resize(cur.size() - slashes / 2);
      if (slashes % 2 == 1) {
        cur.back() = '"';
      } else {
        ++quotes;
      }
      slashes = 0;
      ++s;
      while (*s == '"') {
        if (++quotes == 3) {
          cur.push_back('"');
          quotes = 0;
        }
        ++s;
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    cur.push_back(c);
    slashes = 0;
    ++s;
  }
  if (pending) args->push_back(cur);
}

bool isRunnableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file a program word names: ".exe" is added when its last part has no extension; a
// word with a folder in it starts at the current directory, a bare name is looked for
// there and then along PATH. Empty when no such file can run.
std::string findProgram(const std::string& word) {
  std::string path = posix::posixPath(word.c_str());
  if (path.empty()) return std::string();
  size_t lastSlash = path.rfind('/');
  size_t nameStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
  if (path.find('.', nameStart) == std::string::npos) path += ".exe";
  if (lastSlash != std::string::npos) return isRunnableFile(path) ? path : std::string();
  std::string here = "./" + path;
  if (isRunnableFile(here)) return here;
  const char* env = getenv("PATH");
  std::string dirs = env ? env : "";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir;
      candidate.append("/").append(path);
      if (isRunnableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::string();
}

// A started child: waited for at most once; the end is remembered for later waits.
struct ChildProcess : posix::ProcessObject {
  std::mutex lock;
  bool ended = false;
};

// Our environment for a child, without our command line; extra (when given) added.
std::vector<char*> childEnvironment(char* extra) {
  std::vector<char*> envp;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (strncmp(*e, kCmdLineVar, sizeof kCmdLineVar - 1) != 0) envp.push_back(*e);
  }
  if (extra != nullptr) envp.push_back(extra);
  envp.push_back(nullptr);
  return envp;
}

// Like a Windows child started without inherited handles: no input, nothing of ours open but
// the standard output and error, both going to output when it is not -1.
void childFiles(posix_spawn_file_actions_t* actions, int output) {
  posix_spawn_file_actions_init(actions);
  posix_spawn_file_actions_addopen(actions, 0, "/dev/null", O_RDONLY, 0);
  if (output != -1) {
    posix_spawn_file_actions_adddup2(actions, output, 1);
    posix_spawn_file_actions_adddup2(actions, output, 2);
  }
  posix_spawn_file_actions_addclosefrom_np(actions, 3);
}

bool closeChild(posix::HandleObject* self) {
  auto* child = static_cast<ChildProcess*>(self);
  // A child still running goes on, as it would on Windows; one that has ended is reaped.
  if (!child->ended) waitpid(child->pid, nullptr, WNOHANG);
  child->magic = 0;
  delete child;
  return true;
}

bool closeThread(posix::HandleObject* self) {
  self->magic = 0;
  delete self;
  return true;
}

// Waits for the child; true when it has ended. A finite wait polls every millisecond.
bool waitChild(ChildProcess* p, uint32_t milliseconds) {
  std::lock_guard<std::mutex> hold(p->lock);
  if (p->ended) return true;
  for (uint32_t waited = 0;; ++waited) {
    pid_t r = waitpid(p->pid, nullptr, milliseconds == kInfinite ? 0 : WNOHANG);
    if (r == p->pid || (r < 0 && errno != EINTR)) {
      p->ended = true;
      return true;
    }
    if (r < 0) continue;  // interrupted
    if (waited >= milliseconds) return false;
    struct timespec ms = {0, 1000000};
    nanosleep(&ms, nullptr);
  }
}

}  // namespace

bool CreateProcessA(const char* cmdLine, bool /*hideWindow: no windows here*/,
                    ProcessInformation* pi) {
  if (pi != nullptr) *pi = ProcessInformation{};
  if (cmdLine == nullptr || pi == nullptr) return false;

  std::string word;
  const char* rest = programWord(cmdLine, &word);
  std::string program = findProgram(word);
  if (program.empty()) return false;
  std::vector<std::string> args;
  args.push_back(word);
  splitArguments(rest, &args);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::string lineVar = std::string(kCmdLineVar) + cmdLine;
  std::vector<char*> envp = childEnvironment(lineVar.data());
  posix_spawn_file_actions_t actions;
  childFiles(&actions, -1);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  auto* child = new ChildProcess;
  child->kind = posix::HandleKind::kProcess;
  child->close = closeChild;
  child->pid = pid;
  auto* thread = new posix::HandleObject;
  thread->kind = posix::HandleKind::kThread;
  thread->close = closeThread;
  pi->hProcess = child;
  pi->hThread = thread;
  pi->dwProcessId = static_cast<uint32_t>(pid);
  pi->dwThreadId = static_cast<uint32_t>(pid);
  return true;
}

bool RunSelf(const char* const* args, int argCount, OutputSink sink, void* context,
             uint32_t* exitCode) {
  char self[4096];
  if (posix::selfExecutable(self, sizeof self) == 0) return false;
  std::vector<char*> argv;
  argv.push_back(self);
  for (int i = 0; i < argCount; i++) argv.push_back(const_cast<char*>(args[i]));
  argv.push_back(nullptr);
  // The child reads its own command line from its arguments, not from ours.
  std::vector<char*> envp = childEnvironment(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  childFiles(&actions, out[1]);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, self, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return false;
  }
  char buf[4096];
  for (;;) {
    const ssize_t got = read(out[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (sink != nullptr) sink(context, buf, static_cast<size_t>(got));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (exitCode != nullptr) {
    *exitCode = WIFEXITED(status)     ? static_cast<uint32_t>(WEXITSTATUS(status))
                : WIFSIGNALED(status) ? 128u + static_cast<uint32_t>(WTERMSIG(status))
                                      : 255u;
  }
  return true;
}

// Only the children started by CreateProcessA can be waited for here.
uint32_t WaitForSingleObject(Handle h, uint32_t milliseconds) {
  posix::HandleObject* o = posix::handleObject(h);
  if (o == nullptr || o->close != closeChild) return kWaitFailed;
  return waitChild(static_cast<ChildProcess*>(o), milliseconds) ? kWaitObject0 : kWaitTimeout;
}

// The line the parent's CreateProcessA was given; for a program started otherwise, its
// arguments joined back with quotes where they hold blanks.
const char* GetCommandLineA() {
  static const std::string line = [] {
    const char* given = getenv("KS_CMDLINE");
    if (given != nullptr) return std::string(given);
    std::string joined;
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return joined;
    std::string raw;
    char buf[4096];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0) raw.append(buf, static_cast<size_t>(got));
    close(fd);
    size_t start = 0;
    while (start < raw.size()) {
      size_t end = raw.find('\0', start);
      if (end == std::string::npos) end = raw.size();
      std::string arg = raw.substr(start, end - start);
      if (!joined.empty()) joined.push_back(' ');
      bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
      if (quote) joined.push_back('"');
      joined += arg;
      if (quote) joined.push_back('"');
      start = end + 1;
    }
    return joined;
  }();
  return line.c_str();
}

uint32_t GetCurrentThreadId() {
  return static_cast<uint32_t>(syscall(SYS_gettid));
}

int ListProcessThreads(ThreadEntry* out, int capacity) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* e = readdir(tasks)) {
    char* end = nullptr;
    const unsigned long id = strtoul(e->d_name, &end, 10);
    if (end == e->d_name || *end != 0) continue;  // . and ..
    if (count < capacity) {
      ThreadEntry& t = out[count];
      t = ThreadEntry{static_cast<uint32_t>(id), 0, {}};
      char path[64];
      snprintf(path, sizeof path, "/proc/self/task/%lu/comm", id);
      const int fd = open(path, O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        const ssize_t n = read(fd, t.name, sizeof t.name - 1);
        close(fd);
        t.name[n > 0 ? n : 0] = 0;
        if (n > 0 && t.name[n - 1] == '\n') t.name[n - 1] = 0;
      }
    }
    count++;
  }
  closedir(tasks);
  return count;
}

bool TerminateProcess(Handle process, uint32_t code) {
  if (process != GetCurrentProcess()) return false;
  _exit(static_cast<int>(code & 0xFF));
}

}  // namespace ks::plat

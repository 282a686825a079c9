#include "devhost/watch.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devhost/console.h"
#include "devhost/exit_codes.h"
#include "devhost/file_name.h"
#include "devhost/options.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPoll = std::chrono::milliseconds(100);
// A changed file is taken once it kept its size and time this long.
constexpr auto kSettle = std::chrono::milliseconds(400);

// Set by Ctrl-C and by the input thread; read by the loop.
std::atomic<bool> gInterrupted{false};
std::atomic<bool> gInputEnded{false};
std::atomic<int> gLinesTyped{0};

void onInterrupt() {
  gInterrupted = true;
}

// Standard input: each line asks for a run, its end ends the loop. The thread is left
// blocked in its read when the loop ends; the process ends it.
void readInput() {
  char line[256];
  while (fgets(line, sizeof line, stdin) != nullptr) {
    if (strchr(line, '\n') != nullptr) gLinesTyped++;
  }
  gInputEnded = true;
}

bool ending() {
  return gInterrupted || gInputEnded;
}

// The path of the private copy: the library's with ".watch-PID" before its extension.
std::string privateCopyPath(const std::string& library) {
  const size_t slash = library.find_last_of("/\\");
  const size_t dot = library.rfind('.');
  const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                        ? dot
                        : library.size();
  return library.substr(0, at) + ".watch-" + std::to_string(plat::GetCurrentProcessId()) +
         library.substr(at);
}

// The child's arguments: argv without --watch, the copy for the library, and --quiet.
std::vector<std::string> childArguments(int argc, const char* const* argv, const Options& o,
                                        const std::string& copy) {
  std::vector<std::string> args;
  bool library = false;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    if (a == "--watch") continue;
    const OptionInfo* option = a.starts_with("--") ? findOption(a.substr(2)) : nullptr;
    if (option != nullptr) {
      for (int k = 0; k <= option->argumentCount() && i + k < argc; k++)
        args.emplace_back(argv[i + k]);
      i += option->argumentCount();
    } else if (!library && a == o.pluginPath) {
      args.push_back(copy);
      library = true;
    } else {
      args.push_back(a);
    }
  }
  if (!o.quiet) args.emplace_back("--quiet");
  return args;
}

// The files a change of which reruns the scenario, with their last seen stamps.
struct Watched {
  std::string path;
  plat::FileStamp stamp{};
  bool exists = false;

  // Whether the file differs from the stamp last taken; takes the new one.
  bool changed() {
    plat::FileStamp now{};
    const bool there = plat::GetFileStamp(path.c_str(), &now);
    const bool differs = there != exists || (there && !(now == stamp));
    exists = there;
    if (there) stamp = now;
    return differs;
  }
};

// Waits until no watched file changes for kSettle (or the loop ends).
void settle(std::vector<Watched>* files) {
  auto quiet = Clock::now();
  while (!ending()) {
    bool any = false;
    for (Watched& w : *files) any = w.changed() || any;
    if (any) quiet = Clock::now();
    if (Clock::now() - quiet >= kSettle) return;
    std::this_thread::sleep_for(kPoll / 2);
  }
}

// What one run printed, line by line to standard output as it comes and kept for the
// summary, with the private copy's path and file name shown as the library's own, so the
// crash report's command names the file the author builds.
struct RunOutput {
  std::string copy, copyName, library, libraryName;
  std::string pending;  // a line not yet complete
  std::string text;

  void line(std::string l) {
    for (const auto& [from, to] :
         {std::pair{&copy, &library}, std::pair{&copyName, &libraryName}}) {
      for (size_t at = l.find(*from); at != std::string::npos; at = l.find(*from, at + to->size()))
        l.replace(at, from->size(), *to);
    }
    fwrite(l.data(), 1, l.size(), stdout);
    fflush(stdout);
    text += l;
  }
  void finish() {
    if (!pending.empty()) line(std::move(pending));
    pending.clear();
  }
};

void collect(void* context, const char* bytes, size_t n) {
  auto* out = static_cast<RunOutput*>(context);
  out->pending.append(bytes, n);
  for (size_t end = out->pending.find('\n'); end != std::string::npos;
       end = out->pending.find('\n')) {
    out->line(out->pending.substr(0, end + 1));
    out->pending.erase(0, end + 1);
  }
}

// "line N (SOURCE)" for each expectation the run reports as not met.
std::string failedExpectations(const std::string& output, const std::string& script) {
  const std::string mark = "kestrune-host: " + script + ":";
  const std::string notMet = ": expectation not met: ";
  std::string out;
  for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
    const size_t line = at + mark.size();
    const size_t colon = output.find(notMet, line);
    const size_t end = output.find_first_of("\r\n", line);
    if (colon == std::string::npos || colon > end) continue;
    const size_t source = colon + notMet.size();
    out += (out.empty() ? "" : ", ") + std::string("line ") + output.substr(line, colon - line) +
           " (" + output.substr(source, end - source) + ")";
  }
  return out;
}

// What the exit status says, for the summary.
std::string outcome(int status, const std::string& output, const std::string& script) {
  if (status == exitCode(Exit::kDone)) return "passed";
  if (status == exitCode(Exit::kExpectationNotMet)) {
    const std::string failed = failedExpectations(output, script);
    if (!failed.empty()) return "failed: " + failed;
  }
  // The meaning without its parenthesis: the run's own lines gave the details.
  const std::string meaning = exitMeaning(static_cast<Exit>(status));
  if (!meaning.empty()) return "failed: " + meaning.substr(0, meaning.find(" ("));
  return "failed: the run ended with status " + std::to_string(status);
}

// One run on a fresh copy of the library; prints its summary line and returns its status.
int runOnce(int argc, const char* const* argv, const Options& o, const std::string& copy,
            int number) {
  const auto start = Clock::now();
  plat::SystemTime now{};
  plat::GetLocalTime(&now);
  int status;
  RunOutput output{copy, fileName(copy.c_str()), o.pluginPath, fileName(o.pluginPath.c_str()), {},
                   {}};
  if (!plat::FileExists(o.pluginPath.c_str())) {
    status = exitCode(Exit::kLibraryMissing);
  } else if (!plat::CopyFileA(o.pluginPath.c_str(), copy.c_str(), false)) {
    status = exitCode(Exit::kCannotLoad);
    print(stderr, "kestrune-host: watch: cannot copy %s to %s\n", o.pluginPath.c_str(),
          copy.c_str());
  } else {
    const std::vector<std::string> args = childArguments(argc, argv, o, copy);
    std::vector<const char*> pointers;
    for (const std::string& a : args) pointers.push_back(a.c_str());
    uint32_t code = 0;
    const bool ran =
        plat::RunSelf(pointers.data(), static_cast<int>(pointers.size()), &collect, &output, &code);
    output.finish();
    if (ran) {
      status = static_cast<int>(code);
    } else {
      status = exitCode(Exit::kCannotLoad);
      print(stderr, "kestrune-host: watch: cannot start this program again\n");
    }
    plat::DeleteFileA(copy.c_str());
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  print(stdout, "watch: %02u:%02u:%02u run %d: %s; exit status %d, %.2f s\n", now.wHour,
        now.wMinute, now.wSecond, number, outcome(status, output.text, o.scriptPath).c_str(),
        status, seconds);
  return status;
}

}  // namespace

int watchScenario(int argc, const char* const* argv, const Options& o) {
  if (o.pluginPath.empty()) {
    print(stderr, "kestrune-host: --watch needs the plug-in library (see --help)\n");
    return exitCode(Exit::kBadCommandLine);
  }
  std::vector<Watched> files = {{o.pluginPath}};
  if (!o.scriptPath.empty()) files.push_back({o.scriptPath});
  const std::string copy = privateCopyPath(o.pluginPath);
  plat::SetInterruptHandler(&onInterrupt);
  std::thread(readInput).detach();
  print(stdout,
        "watch: runs the scenario again when %s%s%s changes or a line is typed; Ctrl-C or the "
        "end of input (Ctrl-D, Ctrl-Z) ends\n",
        o.pluginPath.c_str(), o.scriptPath.empty() ? "" : " or ", o.scriptPath.c_str());
  for (Watched& w : files) w.changed();
  settle(&files);
  int runs = 0;
  int typed = gLinesTyped;  // a line typed during the first run starts the next one
  int status = runOnce(argc, argv, o, copy, ++runs);
  while (!ending()) {
    std::this_thread::sleep_for(kPoll);
    bool changed = false;
    for (Watched& w : files) changed = w.changed() || changed;
    if (changed) settle(&files);
    if (ending()) break;
    if (changed || gLinesTyped != typed) {
      typed = gLinesTyped;
      status = runOnce(argc, argv, o, copy, ++runs);
    }
  }
  print(stdout, "watch: ended after %d run(s)%s\n", runs, gInterrupted ? " (Ctrl-C)" : "");
  return status;
}

}  // namespace devhost

}  // namespace ks

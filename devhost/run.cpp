// The course of a run: load, handshake, start, the steps in order (events, waits,
// expectations), unload, and the host's checks at the end. Its parts: devhost/host_run.h.
#include "devhost/run.h"

#include <cstdarg>
#include <thread>

#include "devhost/host_run.h"
#include "devhost/moved_clock.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

HostRun* gRunning = nullptr;  // the run whose plug-in a fault is blamed on

void onFault(const plat::FaultReport& report) {
  if (gRunning != nullptr) gRunning->reportCrash(report);
}

void onTimeout(void* run, const std::string& what) {
  static_cast<HostRun*>(run)->reportTimeout(what);
}

}  // namespace

HostRun::HostRun(const Options& o) : o_(o), timeout_(o.callTimeoutSeconds, &onTimeout, this) {
  outcomes_.failUnanswered = o.failUnanswered;
  for (const ExportInfo& e : kExports) exportNames_[exportIndex(e.id)] = gbkToUtf8(e.hostName);
}

HostRun::~HostRun() {
  gRunning = nullptr;
  setCallObserver(nullptr);
}

int HostRun::play() {
  gRunning = this;
  plat::SetFaultHandler(&onFault);
  startTimeLimit(o_.timeLimit);
  beginPluginLife(o_.quiet ? nullptr : stdout, stderr);
  resetClock(o_.clockStartMs);
  setCallObserver(&notePluginHostCall);
  if (!load()) {
    stopTimeLimit();
    return exitCode(exitStatus(outcomes_));
  }
  handshake(nullptr);
  if (o_.start) deliver(nullptr);
  settle(nullptr);
  for (const Step& s : o_.steps) {
    take(s);
    if (!lib_.loaded() && outcomes_.loadFailure != LoadFailure::kNone) break;  // load failed
  }
  unload();
  stopTimeLimit();
  return finish();
}

void HostRun::fault(const char* format, ...) {
  outcomes_.hostRuleFaults++;
  va_list a;
  va_start(a, format);
  vprint(stderr, "kestrune-host: FAULT: ", format, a);
  va_end(a);
}

// ---- loading and unloading ---------------------------------------------------------

bool HostRun::load() {
  takeThreadBase();
  setLifePhase(LifePhase::kRunning);
  // A later load finds the library where the first one did, though the plug-in may have
  // changed the current folder; the first names it as given.
  const bool first = libraryPath_.empty();
  if (first) {
    char full[4096];
    const uint32_t n = plat::GetFullPathNameA(o_.pluginPath.c_str(), sizeof full, full, nullptr);
    libraryPath_ = n > 0 && n < sizeof full ? full : o_.pluginPath;
  }
  const std::string& path = first ? o_.pluginPath : libraryPath_;
  std::string error;
  bool loaded = guarded("(loading the library)", nullptr, [&] { return lib_.load(path, &error); });
  if (!loaded) {
    print(stderr, "kestrune-host: %s\n", error.c_str());
    outcomes_.loadFailure = lib_.failure();
    return false;
  }
  say("plugin: %s\n", o_.pluginPath.c_str());
  return true;
}

// The end of the run: the library unloaded, unless a step unloaded it.
void HostRun::unload() {
  ending_ = true;
  unloadLibrary(nullptr);
}

void HostRun::take(const Step& s) {
  const bool lifeOrClock = s.kind == StepKind::kAdvance || s.kind == StepKind::kAdvanceTo ||
                           s.kind == StepKind::kUnload || s.kind == StepKind::kLoad ||
                           s.kind == StepKind::kReload;
  if (isExportEvent(s.kind) || lifeOrClock) {
    auto lock = lockHostCalls();
    checker_.beginEvent(hostCalls().size());
    lastEvent_ = &s;
  }
  if (isExportEvent(s.kind)) {
    deliver(&s);
    settle(&s);
    return;
  }
  switch (s.kind) {
    case StepKind::kAdvance:
    case StepKind::kAdvanceTo:
      advance(s);
      break;
    case StepKind::kUnload:
    case StepKind::kLoad:
    case StepKind::kReload:
      lifeStep(s);
      settle(&s);
      break;
    case StepKind::kExpect:
      expect(s);
      break;
    case StepKind::kExpectCrash:
      missedCrash(s);
      break;
    case StepKind::kWait:
      std::this_thread::sleep_for(std::chrono::seconds(stepNumber(s, 0)));
      settle(&s);
      break;
    case StepKind::kStore:
    case StepKind::kStorePut:
    case StepKind::kExpectStore:
    case StepKind::kExpectRows:
      storeStep(s);
      break;
    default:
      break;
  }
}

// ---- the end of the run ------------------------------------------------------------

// The host's own checks at the end, their lines, and the exit status.
// Runs from the fault handler too, after an expected crash: allocates nothing.
int HostRun::finish() {
  auto lock = lockHostCalls();
  outcomes_.hostRuleFaults += outlivingFaultCount();
  if (wrongKeyCount() > 0) fault("%d host call(s) without the plug-in key\n", wrongKeyCount());
  outcomes_.refusedCalls = refusedCallCount();
  if (outcomes_.refusedCalls > 0) {
    print(stderr,
          "kestrune-host: FAIL: %d call(s) of host functions the manifest does not ask "
          "permission for (REFUSED above)\n",
          outcomes_.refusedCalls);
  }
  outcomes_.unansweredCalls = unansweredCallCount();
  if (outcomes_.unansweredCalls > 0 && o_.failUnanswered) {
    print(stderr,
          "kestrune-host: FAIL: %d call(s) of host functions this host does not answer "
          "(fail-unanswered); stub them or leave them out with absent\n",
          outcomes_.unansweredCalls);
  }
  if (outcomes_.expectations > 0) {
    if (outcomes_.handshakeFailed) {
      print(stderr,
            "kestrune-host: %s: the handshake failed (the manifest is not JSON), so none of "
            "the %d expectation(s) counts as met\n",
            o_.scriptPath.c_str(), outcomes_.expectations);
    } else if (outcomes_.failedExpectations > 0) {
      print(stderr, "kestrune-host: %s: %d of %d expectation(s) not met\n", o_.scriptPath.c_str(),
            outcomes_.failedExpectations, outcomes_.expectations);
    } else {
      say("scenario: all %d expectation(s) met\n", outcomes_.expectations);
    }
  }
  return exitCode(exitStatus(outcomes_));
}

// ---- expectations --------------------------------------------------------------------

void HostRun::expect(const Step& s) {
  outcomes_.expectations++;
  std::string report;
  auto value = [this](const std::string& key) { return manifestValue(key); };
  auto lock = lockHostCalls();
  if (checker_.check(*s.expectation, hostCalls(), value, &report)) return;
  outcomes_.failedExpectations++;
  print(stderr, "kestrune-host: %s:%d: expectation not met: %s\n%s", o_.scriptPath.c_str(), s.line,
        s.source.c_str(), report.c_str());
}

// An expect-crash step reached: the event before returned.
void HostRun::missedCrash(const Step& s) {
  outcomes_.expectations++;
  outcomes_.failedExpectations++;
  print(stderr,
        "kestrune-host: %s:%d: expectation not met: expect-crash\n  expected: a crash of "
        "the plug-in in the event of line %d\n  sent:     no crash; %s returned\n",
        o_.scriptPath.c_str(), s.line, lastEvent_ ? lastEvent_->line : 0, lastExport_);
}

int runHost(const Options& options) {
  return HostRun(options).play();
}

}  // namespace devhost

}  // namespace ks

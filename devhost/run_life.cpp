// The plug-in's life within a run (unload, load, reload; the phase the host-call check
// reads; the threads left after _AppUnload), the moved clock's advance with the plug-in's
// settle routine, and the report of a call that did not return within the bound.
#include <cstdio>

#include "devhost/host_run.h"
#include "devhost/moved_clock.h"

namespace ks {

namespace devhost {

void HostRun::reportTimeout(const std::string& what) {
  outcomes_.timedOut = true;
  const int status = exitCode(exitStatus(outcomes_));
  print(stderr,
        "kestrune-host: TIMEOUT: the plug-in did not return within %d s %s; the run ends here "
        "(exit status %d); a slower call may be given more time with the set-up line "
        "\"call-timeout SECONDS\" (--call-timeout SECONDS)\n",
        timeout_.seconds(), what.c_str(), status);
  fflush(stdout);
  fflush(stderr);
  plat::TerminateProcess(plat::GetCurrentProcess(), static_cast<uint32_t>(status));
  plat::ExitProcess(static_cast<uint32_t>(status));
}

void HostRun::unloadLibrary(const Step* step) {
  if (!lib_.loaded()) return;
  guarded("(unloading the library)", step, [&] {
    lib_.unload();
    return 0;
  });
  dropSettle();
  setLifePhase(LifePhase::kGone);
}

// unload, load and reload; an export of the plug-in's life is delivered as any event.
void HostRun::lifeStep(const Step& s) {
  if (s.kind == StepKind::kReload) deliverExport(ExportId::kAppEnd, &s);
  if (s.kind != StepKind::kLoad) {
    deliverExport(ExportId::kAppUnload, &s);
    unloadLibrary(&s);
    say("plugin: %s unloaded\n", o_.pluginPath.c_str());
  }
  if (s.kind == StepKind::kUnload || !load()) return;
  handshake(&s);
  if (s.kind == StepKind::kReload) deliverExport(ExportId::kAppStart, &s);
}

// What an export of the plug-in's life changes: the phase the host-call check reads, and
// after _AppUnload the check of the threads the plug-in left running.
void HostRun::lifeExportCalled(ExportId id, bool returned) {
  if (id == ExportId::kAppStart && !returned) setLifePhase(LifePhase::kRunning);
  if (!returned) return;
  if (id == ExportId::kAppEnd) setLifePhase(LifePhase::kStopped);
  if (id == ExportId::kAppUnload) {
    setLifePhase(LifePhase::kUnloading);
    reportThreadsLeft(lib_.address(ExportId::kAppUnload), exportName(id));
  }
}

// The plug-in's settle routine, when it attached one: runs what is due and waits for its
// jobs, so their calls are in before the next step.
void HostRun::settle(const Step* step) {
  ClockSettle routine = attachedSettle();
  if (routine == nullptr) return;
  guarded("(the clock's settle routine)", step, [&] {
    routine();
    return 0;
  });
}

// advance and advance-to: the clock stops at each step on the way (devhost/moved_clock.h),
// the plug-in settled at each.
void HostRun::advance(const Step& s) {
  const int64_t from = clockNow();
  int64_t to = from, ms = 0;
  std::string why;
  if (s.kind == StepKind::kAdvance && readDuration(s.args[0], &ms, &why)) to = from + ms;
  if (s.kind == StepKind::kAdvanceTo && readTimeOfDay(s.args[0], &ms, &why)) {
    to = nextTimeOfDay(from, ms);
  }
  say("clock: %s %s: %s to %s%s\n", s.kind == StepKind::kAdvance ? "advance" : "advance-to",
      s.args[0].c_str(), dateTimeText(from).c_str(), dateTimeText(to).c_str(),
      attachedSettle() != nullptr ? "" : " (the plug-in attached no settle routine)");
  for (int64_t at : clockStops(from, to)) {
    setClock(at);
    settle(&s);
  }
}

}  // namespace devhost

}  // namespace ks

// The crash report: where the plug-in was when it faulted (the export, the event and its
// script line), and what ends the run then: an expected crash, or the CRASH line.
#include <cinttypes>
#include <cstdio>

#include "devhost/call_arguments.h"
#include "devhost/crash_origin.h"
#include "devhost/host_run.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

void HostRun::reportCrash(const plat::FaultReport& r) {
  char where[96];
  if (r.hasAddress) {
    snprintf(where, sizeof where, " %s%saddress 0x%08" PRIxPTR " at 0x%08" PRIxPTR, r.access,
             *r.access ? " " : "", r.address, r.instruction);
  } else {
    snprintf(where, sizeof where, " at 0x%08" PRIxPTR, r.instruction);
  }
  const char* event = eventText();
  char line[2048];
  const Step* expected = expectedCrash(step_);
  if (expected != nullptr) {
    if (!o_.quiet) {
      snprintf(line, sizeof line, "scenario: %s:%d: the expected crash: %s%s in %s, %s\n",
               o_.scriptPath.c_str(), expected->line, r.kind, where, exportName_, event);
      writeText(stdout, line);
    }
    outcomes_.expectations++;
    plat::ExitProcess(static_cast<uint32_t>(finish()));
  }
  outcomes_.crashed = true;
  const int status = exitCode(exitStatus(outcomes_));
  char origin[1024];
  snprintf(line, sizeof line,
           "kestrune-host: CRASH: the plug-in crashed in %s, %s: %s%s\n%skestrune-host: the run "
           "ends here (exit status %d); a scenario that expects this crash writes expect-crash "
           "after the event line\n",
           exportName_, event, r.kind, where,
           describeCrashOrigin(r.instruction, origin, sizeof origin), status);
  writeText(stderr, line);
  plat::ExitProcess(static_cast<uint32_t>(status));
}

// The expect-crash step that follows the event step s, or null.
const Step* HostRun::expectedCrash(const Step* s) const {
  if (s == nullptr) return nullptr;
  for (size_t i = 0; i + 1 < o_.steps.size(); i++) {
    if (&o_.steps[i] == s && o_.steps[i + 1].kind == StepKind::kExpectCrash) {
      return &o_.steps[i + 1];
    }
  }
  return nullptr;
}

// The event of a step as the crash report names it.
std::string HostRun::describeStep(const Step& s) const {
  if (s.line > 0) {
    return "the event of " + o_.scriptPath + ":" + std::to_string(s.line) + ": " + s.source;
  }
  const OptionInfo* option = eventOption(s.kind);
  std::string text = std::string("the event --") + (option != nullptr ? option->name : "");
  for (const std::string& a : s.args) text += " " + quotedText(a);
  return text;
}

// The event the plug-in is in, for a report: the step's text, or when it runs outside one.
// Allocates nothing: the crash report uses it too.
const char* HostRun::eventText() const {
  return step_ != nullptr ? stepText_.c_str()
         : ending_        ? "at the end of the run"
                          : "while the plug-in starts";
}

}  // namespace devhost

}  // namespace ks

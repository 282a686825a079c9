// What must not outlive the plug-in, as the development host checks it. A host call made
// after _AppEnd returned (until the next _AppStart) by anything but the host's own thread in
// an export call — a timer or a job still running — is a host-rule fault, as is every host
// call after _AppUnload returned that is not inside a later export call on the host's
// thread (a static destructor, a thread left behind). So is a thread the plug-in started
// that still runs when _AppUnload has returned: the host may unload the library then, and
// the thread would run unmapped code. Faults are printed (FAULT lines) and counted; calls
// may come from any thread.
#pragma once

#include <cstdio>

#include "devhost/recorded_call.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

enum class LifePhase {
  kRunning,    // loaded and not stopped (before the first _AppStart as well)
  kStopped,    // _AppEnd returned
  kUnloading,  // _AppUnload returned
  kGone,       // the library was unloaded
};

// A new run: the calling thread is the host's own; errors gets the FAULT lines (null: none);
// console gets the clock line of each host call once the clock moved (null: none).
void beginPluginLife(FILE* console, FILE* errors);
void setLifePhase(LifePhase phase);
LifePhase lifePhase();

// While one lives, the host's thread is in an export call.
class InExportCall {
 public:
  InExportCall();
  ~InExportCall();
  InExportCall(const InExportCall&) = delete;
  InExportCall& operator=(const InExportCall&) = delete;
};

// Every host call comes here (host_side's call observer): its clock line, and the fault of a
// call that outlives the plug-in.
void notePluginHostCall(const RecordedCall& call);
// The faults found so far (calls and threads).
int outlivingFaultCount();

// The threads running now, as the base for pluginThreadsLeft: taken before the library is
// loaded.
void takeThreadBase();
// After _AppUnload returned: a FAULT line for each thread the plug-in started (Linux: new
// since the base; Windows: new since the base and started at an address in the library
// module, or in the C runtime through which std::thread starts threads, not a system
// thread pool's). Returns how many.
int reportThreadsLeft(const void* moduleAddress, const char* exportName);

}  // namespace devhost

}  // namespace ks

// One run of the development host: loads the plug-in, plays the handshake, starts it,
// takes the steps in order (events, waits, expectations) and unloads it. The host side
// (devhost/host_side.h) must be configured before. Use from one thread.
#pragma once

#include "devhost/options.h"

namespace ks {

namespace devhost {

// Exit status of a run, one of devhost/exit_codes.def (never a bad command line or script).
int runHost(const Options& options);

}  // namespace devhost

}  // namespace ks

// A run's time limit: a plug-in that hangs (waits for what never comes, loops) would stall
// the run, and a --watch loop with it, for good. The watch thread of devhost/call_timeout.h,
// with the whole run as its call, ends the run when it takes longer than the limit, with its
// own exit status and a line naming where the plug-in is.
#pragma once

#include <cstdint>
#include <string>

namespace ks {

namespace devhost {

// Starts the watchdog: after `seconds` (0: never) it writes the TIME LIMIT line to standard
// error and ends the process with status kTimeLimit, whatever the run's thread is doing.
// One per process; stopTimeLimit ends it.
void startTimeLimit(int64_t seconds);
// Where the run is, for that line: "in EXPORT, the event ..." while the plug-in is called,
// "" between calls (UTF-8). Safe from any thread.
void noteTimeLimitPlace(const std::string& place);
// The run ended in time: the watchdog ends without a word.
void stopTimeLimit();

}  // namespace devhost

}  // namespace ks

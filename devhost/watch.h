// kestrune-host --watch: the author's loop. The scenario runs, then runs again whenever the
// plug-in library or the script changes (a rebuild, an edit) or a line is typed, each run in
// a process of its own (this program without --watch, --quiet) on a fresh private copy of
// the library, so the linker may overwrite the original meanwhile (Windows locks a loaded
// DLL) and a crash ends only that run. One summary line per run.
#pragma once

namespace ks {

namespace devhost {

struct Options;

// The loop for the command line argv, which parseCommandLine read into o (--watch among it).
// A changed file is run once it has kept its size and time for a moment (a file still being
// written waits); a missing library is a failed run, and watching goes on. Each run has a
// time limit (kWatchTimeLimit unless --time-limit gives one). Ends on Ctrl-C or at the end
// of standard input when it is a terminal, after the run in progress; returns the exit
// status of the last run.
int watchScenario(int argc, const char* const* argv, const Options& o);

}  // namespace devhost

}  // namespace ks

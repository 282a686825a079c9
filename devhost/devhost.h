// kestrune-host, the development host: loads the plug-in, plays the host's part of the
// handshake and delivers the events asked for on the command line or in a scenario script.
// devhostMain is the whole program (main() only calls it; on Windows wmain, with the
// arguments as UTF-8) so tests can run it in their own process.
#pragma once

#include <string>

namespace ks {

namespace devhost {

// The exit status is one of devhost/exit_codes.def. main() prepares the standard streams
// (plat::PrepareStandardOutput) before.
int devhostMain(int argc, const char* const* argv);

// The --help text (UTF-8), the exit statuses at its end.
std::string devhostUsage();

}  // namespace devhost

}  // namespace ks

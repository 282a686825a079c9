// kestrune-host, the development host: loads the plug-in, plays the host's part of the
// handshake and delivers the events asked for on the command line or in a scenario script.
// devhostMain is the whole program (main() only calls it; on Windows wmain, with the
// arguments as UTF-8) so tests can run it in their own process.
#pragma once

namespace ks {

namespace devhost {

// Exit status: 0 done; 1 bad command line or script; 2 the library is missing, cannot be
// loaded or lacks an export; 3 the plug-in broke the host's rules (a manifest address that is
// not its export, a host call without the plug-in key, a changed event record); 4 an
// expectation of the script was not met.
int devhostMain(int argc, const char* const* argv);

// The --help text (GBK, as this program's literals are; print it converted to UTF-8).
const char* devhostUsage();

}  // namespace devhost

}  // namespace ks

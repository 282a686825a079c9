// kestrune-host, the development host: loads the plug-in, plays the host's part of the
// handshake and delivers the events asked for on the command line. devhostMain is the whole
// program (main() only calls it; on Windows wmain, with the arguments as UTF-8) so tests can
// run it in their own process.
#pragma once

// Exit status: 0 done; 1 bad command line; 2 the library is missing, cannot be loaded or
// lacks an export; 3 the plug-in broke the host's rules (a manifest address that is not its
// export, a host call without the plug-in key, a changed event record).
int devhostMain(int argc, const char* const* argv);

// The --help text (UTF-8).
const char* devhostUsage();

#include "devhost/devhost.h"

#include <cstdio>
#include <string>

#include "devhost/console.h"
#include "devhost/exit_codes.h"
#include "devhost/host_side.h"
#include "devhost/options.h"
#include "devhost/run.h"
#include "devhost/script.h"
#include "devhost/text_convert.h"
#include "devhost/watch.h"
#include "platform/gbk.h"

namespace ks {

namespace devhost {

int devhostMain(int argc, const char* const* argv) {
  Options o;
  std::string error;
  bool help = false;
  if (!parseCommandLine(argc, argv, &o, &error, &help)) {
    print(stderr, "kestrune-host: %s (see --help)\n", error.c_str());
    return exitCode(Exit::kBadCommandLine);
  }
  if (help) {
    writeText(stdout, devhostUsage());
    return exitCode(Exit::kDone);
  }
  if (o.watch) return watchScenario(argc, argv, o);
  if (!o.scriptPath.empty() && !loadScript(&o, &error)) {
    print(stderr, "kestrune-host: %s\n", error.c_str());
    return exitCode(Exit::kBadScript);
  }
  if (!finishOptions(&o, &error)) {
    print(stderr, "kestrune-host: %s (see --help)\n", error.c_str());
    return exitCode(Exit::kBadCommandLine);
  }
  FILE* record = nullptr;
  if (o.recordPath == "-") {
    record = stdout;
  } else if (!o.recordPath.empty()) {
    record = fopen(o.recordPath.c_str(), "wb");
    if (record == nullptr) {
      print(stderr, "kestrune-host: cannot write the record file %s\n", o.recordPath.c_str());
      return exitCode(Exit::kBadCommandLine);
    }
  }
  o.host.record = record;
  o.host.console = o.quiet ? nullptr : stdout;
  configureHost(o.host);
  int status = runHost(o);
  if (record != nullptr && record != stdout) fclose(record);
  HostSettings none;
  none.console = nullptr;
  configureHost(none);
  return status;
}

}  // namespace devhost

}  // namespace ks

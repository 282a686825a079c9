#include "devhost/devhost.h"

#include <cstdio>
#include <string>

#include "devhost/host_side.h"
#include "devhost/options.h"
#include "devhost/run.h"
#include "devhost/script.h"
#include "devhost/text_convert.h"
#include "platform/gbk.h"

namespace ks {

namespace devhost {

int devhostMain(int argc, const char* const* argv) {
  Options o;
  std::string error;
  bool help = false;
  if (!parseCommandLine(argc, argv, &o, &error, &help)) {
    fprintf(stderr, "kestrune-host: %s (see --help)\n", error.c_str());
    return 1;
  }
  if (help) {
    fputs(gbkToUtf8(devhostUsage()).c_str(), stdout);
    return 0;
  }
  if (!o.scriptPath.empty() && !loadScript(&o, &error)) {
    fprintf(stderr, "kestrune-host: %s\n", error.c_str());
    return 1;
  }
  if (!finishOptions(&o, &error)) {
    fprintf(stderr, "kestrune-host: %s (see --help)\n", error.c_str());
    return 1;
  }
  FILE* record = nullptr;
  if (o.recordPath == "-") {
    record = stdout;
  } else if (!o.recordPath.empty()) {
    record = fopen(o.recordPath.c_str(), "wb");
    if (record == nullptr) {
      fprintf(stderr, "kestrune-host: cannot write %s\n", o.recordPath.c_str());
      return 1;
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

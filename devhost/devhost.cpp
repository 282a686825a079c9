#include "devhost/devhost.h"

#include <cstdio>
#include <string>

#include "devhost/console.h"
#include "devhost/data_folder.h"
#include "devhost/exit_codes.h"
#include "devhost/file_name.h"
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
  o.host.fileNameGbk =
      utf8ToGbk(o.fileName.empty() ? std::string(fileName(o.pluginPath.c_str())) : o.fileName);
  if (!makeDataFolder(o.dataFolder, gbkToUtf8(o.host.fileNameGbk), &o.host.dataFolderGbk, &error)) {
    print(stderr, "kestrune-host: %s\n", error.c_str());
    if (record != nullptr && record != stdout) fclose(record);
    return exitCode(Exit::kBadCommandLine);
  }
  if (!o.quiet) {
    print(stdout, "host: data folder: %s%s\n", gbkToUtf8(o.host.dataFolderGbk).c_str(),
          o.dataFolder.empty()
              ? " (new for this run, removed after it if left empty; --data DIR keeps one)"
              : "");
  }
  o.host.record = record;
  o.host.console = o.quiet ? nullptr : stdout;
  configureHost(o.host);
  int status = runHost(o);
  if (record != nullptr && record != stdout) fclose(record);
  if (o.dataFolder.empty() && !removeEmptyDataFolder(o.host.dataFolderGbk) && !o.quiet) {
    print(stdout, "host: data folder %s stays: the plug-in left files in it\n",
          gbkToUtf8(o.host.dataFolderGbk).c_str());
  }
  HostSettings none;
  none.console = nullptr;
  configureHost(none);
  return status;
}

}  // namespace devhost

}  // namespace ks

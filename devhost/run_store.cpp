// The script's store lines in a run: seeding the plug-in's store and expecting what it holds.
// A seed that fails and an expectation not met both count as expectations not met.
#include <string>
#include <vector>

#include "base/gbk_literal.h"
#include "devhost/host_run.h"
#include "devhost/store_lines.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

// Where the plug-in finds its store: the folder 取插件数据目录 answers.
std::string HostRun::dataFolderUtf8() const {
  auto given = o_.host.answers.find(gbkToUtf8(KS_GBK("取插件数据目录")));
  if (given != o_.host.answers.end()) return given->second.value_or("");
  return gbkToUtf8(o_.host.dataFolderGbk);
}

void HostRun::storeStep(const Step& s) {
  const std::string folder = dataFolderUtf8();
  std::string error;
  std::vector<std::string> rows;
  std::vector<std::string> wanted;
  bool done = false;
  switch (s.kind) {
    case StepKind::kStore:
      done = storeQuery(folder, s.args[0], {s.args.begin() + 1, s.args.end()}, &rows, &error);
      break;
    case StepKind::kStorePut:
      done = storePut(folder, s.args[0], s.args[1], &error);
      break;
    case StepKind::kExpectStore: {
      std::string value;
      bool found = false;
      done = storeGet(folder, s.args[0], &value, &found, &error);
      if (found) rows.push_back(value);
      wanted.push_back(s.args[1]);
      break;
    }
    default:
      done = storeQuery(folder, s.args[0], {}, &rows, &error);
      wanted.assign(s.args.begin() + 1, s.args.end());
      break;
  }
  const bool expectation = s.kind == StepKind::kExpectStore || s.kind == StepKind::kExpectRows;
  if (expectation || !done) outcomes_.expectations++;
  if (!done) {
    outcomes_.failedExpectations++;
    print(stderr, "kestrune-host: %s:%d: %s: the store: %s\n", o_.scriptPath.c_str(), s.line,
          s.source.c_str(), error.c_str());
    return;
  }
  if (!expectation || rows == wanted) return;
  outcomes_.failedExpectations++;
  std::string got;
  for (const std::string& r : rows) got += "  " + r + "\n";
  if (rows.empty()) got = s.kind == StepKind::kExpectStore ? "  (no such key)\n" : "  (no rows)\n";
  print(stderr, "kestrune-host: %s:%d: expectation not met: %s\nthe store holds:\n%s",
        o_.scriptPath.c_str(), s.line, s.source.c_str(), got.c_str());
}

}  // namespace devhost

}  // namespace ks

// A throw-away host installation for the converter tests: a host folder with "main\corn"
// (the tools a test puts there) and "main\data", inside a private root folder, made the
// current directory and the host folder (ks::setHostFolder, as the load-time set-up does); and a
// fake host whose 输出日志 records every line.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "api/host_api.h"

namespace ks {

namespace voicetest {

namespace fs = std::filesystem;

// A Windows-form path ('\') with each backslash character made '/', which the C library
// of both builds takes; and as a std::filesystem path (ASCII paths only on Windows).
std::string slashPath(const std::string& windowsPath);
fs::path fsPath(const std::string& windowsPath);
// The backslash form of p, without a trailing backslash.
std::string windowsPath(const fs::path& p);
// The folder of the running test program, in backslash form.
std::string programFolder();

struct LogLine {
  std::string key;
  std::string text;
  int32_t colour;
  int32_t background;
};

// The texts of the converters' result block as bytes; checks the block layout too.
std::string bytesOf(const ByteArray& a);

class HostFolderTest : public ::testing::Test {
 protected:
  // hostName: the host folder's own name inside the root (a dot in it tests the stem rule).
  explicit HostFolderTest(std::string hostName = "host") : hostName_(std::move(hostName)) {}
  void SetUp() override;
  void TearDown() override;

  // Puts a copy of the file at source into "main\corn" as name.
  void installTool(const fs::path& source, const std::string& name);
  // Writes bytes to a file at the path relative to the host folder; returns its full path
  // in backslash form.
  std::string writeFile(const std::string& relative, const std::string& bytes);

  std::vector<LogLine> logLines() const;
  void clearLog();
  std::vector<std::string> logTexts() const;
  // Every file and folder left in the root except the host folder's own layout ("host",
  // "host\main", "host\main\corn" and the tools, "host\main\data", "host\main\data\voice")
  // the stubs' "tool-log.txt" and "stub-silent", the test's inputs in "host\in", and the
  // named ones, as paths relative to the root.
  std::vector<std::string> leftovers(const std::vector<std::string>& except = {}) const;

  std::string host_;   // backslash form, e.g. "\tmp\ks-voice-1-2\host"
  std::string voice_;  // host_ + "\main\data\voice"
  fs::path root_;
  fs::path dir_;  // the host folder
  HostApi api_;

 private:
  std::string hostName_;
  fs::path previousDir_;
  std::string previousHost_;
};

}  // namespace voicetest

}  // namespace ks

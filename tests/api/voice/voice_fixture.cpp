#include "tests/api/voice/voice_fixture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>

#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "base/host_folder.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace ks {

namespace voicetest {
namespace {

std::mutex gLogLock;
std::vector<LogLine> gLog;

// The host's 输出日志: key, text, text colour, background colour; answers a text of its own.
const char* KS_STDCALL fakeOutputLog(const char* key, const char* text, int32_t colour,
                                     int32_t background) {
  std::lock_guard<std::mutex> hold(gLogLock);
  gLog.push_back({key ? key : "", text ? text : "", colour, background});
  return "logged";
}

std::string apiTableText() {
  return KS_GBK("{\"输出日志\":") +
         std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&fakeOutputLog))) + "}";
}

std::atomic<int> gFolderCount{0};

}  // namespace

std::string slashPath(const std::string& windowsPath) {
  std::string p = windowsPath;
  for (size_t i = 0, n; i < p.size(); i += n) {
    n = ks::gbk::charLength(p.data(), i, p.size());
    if (n == 1 && p[i] == '\\') p[i] = '/';
  }
  return p;
}

fs::path fsPath(const std::string& windowsPath) {
  return fs::path(slashPath(windowsPath));
}

std::string windowsPath(const fs::path& p) {
  // UTF-8 on Windows, where a name the C locale cannot write would throw; the bytes on Linux.
  std::u8string u8 = p.u8string();
  std::string s(u8.begin(), u8.end());
  std::replace(s.begin(), s.end(), '/', '\\');
  while (s.size() > 1 && s.back() == '\\') s.pop_back();
  return s;
}

std::string programFolder() {
  char buf[4096] = {};
  uint32_t n = plat::GetModuleFileNameA(nullptr, buf, sizeof buf);
  std::string path(buf, n);
  size_t cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string bytesOf(const ByteArray& a) {
  EXPECT_NE(a.block(), nullptr) << "a result is always a block";
  if (a.block() == nullptr) return std::string();
  int32_t word;
  memcpy(&word, a.block(), 4);
  EXPECT_EQ(word, 1) << "byte block starts with the word 1";
  return std::string(reinterpret_cast<const char*>(a.data()), static_cast<size_t>(a.size()));
}

void HostFolderTest::SetUp() {
  previousDir_ = fs::current_path();
  static const unsigned stamp = std::random_device{}();
  root_ = fs::temp_directory_path() /
          ("ks-voice-" + std::to_string(stamp) + "-" + std::to_string(gFolderCount++));
  dir_ = root_ / hostName_;
  fs::create_directories(dir_ / "main" / "corn");
  fs::create_directories(dir_ / "main" / "data");
  host_ = windowsPath(dir_);
  voice_ = host_ + "\\main\\data\\voice";
  fs::current_path(dir_);
  previousHost_ = ks::hostFolder();
  ks::setHostFolder(host_.c_str());
  api_.SetKeyAndTable("key-1", apiTableText().c_str());
  std::lock_guard<std::mutex> hold(gLogLock);
  gLog.clear();
}

void HostFolderTest::TearDown() {
  ks::setHostFolder(previousHost_.c_str());
  fs::current_path(previousDir_);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void HostFolderTest::installTool(const fs::path& source, const std::string& name) {
  fs::path target = dir_ / "main" / "corn" / name;
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
}

std::string HostFolderTest::writeFile(const std::string& relative, const std::string& bytes) {
  const std::string full = host_ + "\\" + relative;
  fs::create_directories(fsPath(full.substr(0, ks::gbkFindLast(full, '\\'))));
  // The file is opened by its narrow name, which both builds hand on as GBK (the folders are
  // ASCII); a std::filesystem path of the Windows build would read a GBK name byte by byte.
  FILE* f = fopen(slashPath(full).c_str(), "wb");
  EXPECT_NE(f, nullptr) << full;
  if (f != nullptr) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return full;
}

std::vector<LogLine> HostFolderTest::logLines() const {
  std::lock_guard<std::mutex> hold(gLogLock);
  return gLog;
}

void HostFolderTest::clearLog() {
  std::lock_guard<std::mutex> hold(gLogLock);
  gLog.clear();
}

std::vector<std::string> HostFolderTest::logTexts() const {
  std::vector<std::string> texts;
  for (const LogLine& l : logLines()) texts.push_back(l.text);
  return texts;
}

std::vector<std::string> HostFolderTest::leftovers(const std::vector<std::string>& except) const {
  std::vector<std::string> found;
  const std::string h = hostName_;
  for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator();
       ++it) {
    std::string rel = windowsPath(fs::relative(it->path(), root_));
    bool kept = rel == h || rel == h + "\\main" || rel == h + "\\main\\corn" ||
                rel.rfind(h + "\\main\\corn\\", 0) == 0 || rel == h + "\\main\\data" ||
                rel == h + "\\main\\data\\voice" || rel == h + "\\tool-log.txt" ||
                rel == h + "\\stub-silent" || rel == h + "\\in" || rel.rfind(h + "\\in\\", 0) == 0;
    if (!kept && std::find(except.begin(), except.end(), rel) == except.end()) {
      found.push_back(rel);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace voicetest

}  // namespace ks

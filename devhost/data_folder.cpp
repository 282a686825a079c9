#include "devhost/data_folder.h"

#include <cstdlib>

#include "devhost/text_convert.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

constexpr char kSeparator = plat::kWindowsBuild ? '\\' : '/';

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

// The path with the system's separators ('/' and '\' are never the second byte of a GBK
// character, so bytes can be swapped one by one) and one at its end.
std::string asFolder(std::string gbk) {
  for (char& c : gbk) {
    if (isSeparator(c)) c = kSeparator;
  }
  if (gbk.empty() || gbk.back() != kSeparator) gbk += kSeparator;
  return gbk;
}

// Makes the folder and the folders above it that are missing.
bool makeFolders(const std::string& folder) {
  for (size_t at = folder.find(kSeparator, 1); at != std::string::npos;
       at = folder.find(kSeparator, at + 1)) {
    const std::string part = folder.substr(0, at);
    if (!part.empty() && part.back() != ':' && !plat::IsDirectory(part.c_str()))
      plat::CreateDirectoryA(part.c_str());
  }
  return plat::IsDirectory(folder.c_str());
}

// The system's temporary folder (GBK): Windows TEMP or TMP (in the ANSI code page, GBK on a
// Chinese system), Linux TMPDIR (UTF-8); else the system's usual one.
std::string temporaryFolder() {
  for (const char* name : {plat::kWindowsBuild ? "TEMP" : "TMPDIR", "TMP"}) {
    const char* v = getenv(name);
    if (v != nullptr && *v != 0) return asFolder(plat::kWindowsBuild ? v : utf8ToGbk(v));
  }
  return asFolder(plat::kWindowsBuild ? "C:\\Windows\\Temp" : "/tmp");
}

}  // namespace

bool makeDataFolder(const std::string& keptUtf8, const std::string& fileNameUtf8,
                    std::string* folderGbk, std::string* error) {
  if (!keptUtf8.empty()) {
    *folderGbk = asFolder(utf8ToGbk(keptUtf8));
    if (makeFolders(*folderGbk)) return true;
    *error = "data: cannot make the folder " + keptUtf8;
    return false;
  }
  std::string name = utf8ToGbk(fileNameUtf8);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  const std::string base = temporaryFolder() + "kestrune-host-" + name + "-" +
                           std::to_string(plat::GetCurrentProcessId());
  for (int n = 1; n < 1000; n++) {
    std::string folder = n == 1 ? base : base + "-" + std::to_string(n);
    if (plat::CreateDirectoryA(folder.c_str())) {
      *folderGbk = folder + kSeparator;
      return true;
    }
    if (!plat::IsDirectory(folder.c_str())) break;  // not taken: it cannot be made
  }
  *error = "cannot make a data folder in " + gbkToUtf8(temporaryFolder()) +
           " (set TMPDIR or TEMP, or name one with --data DIR)";
  return false;
}

bool removeEmptyDataFolder(const std::string& folderGbk) {
  if (folderGbk.empty()) return false;
  return plat::RemoveDirectoryA(folderGbk.substr(0, folderGbk.size() - 1).c_str());
}

}  // namespace devhost

}  // namespace ks

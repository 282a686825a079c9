#include "tests/api/host_api_docs.h"

#include <sstream>

#include "api/host_functions.h"

namespace ks {

namespace {

std::string kindCode(std::string k) {
  std::string suffix;
  if (k.size() > 2 && (k.substr(k.size() - 2) == "_o" || k.substr(k.size() - 2) == "_m")) {
    suffix.assign(1, '?');
    k.resize(k.size() - 2);
  }
  static const struct {
    const char* token;
    const char* code;
  } kCodes[] = {{"rLa", "&L[]"}, {"rRa", "&R[]"}, {"rL", "&L"}, {"ri", "&i"},
                {"rt", "&t"},    {"ry", "&y"},    {"rR", "&R"}};
  for (const auto& c : kCodes)
    if (k == c.token) return std::string(c.code).append(suffix);
  return k + suffix;
}

}  // namespace

std::string hostApiMethodList() {
  std::string out;
  for (int i = 0; i < kHostFunctionCount; i++) {
    const HostFunctionInfo& f = kHostFunctions[i];
    std::string kinds;
    std::istringstream in(f.kinds);
    std::string k;
    while (std::getline(in, k, ',')) {
      size_t a = k.find_first_not_of(' ');
      if (a == std::string::npos) continue;
      if (!kinds.empty()) kinds += ", ";
      kinds += kindCode(k.substr(a));
    }
    std::string result = f.result;
    if (result == "none") result = "-";
    if (result == "parser") result = "TextCodeParser";
    out += "- `" + std::string(reinterpret_cast<const char*>(f.nameUtf8)) + "` (" + kinds +
           ") \xE2\x86\x92 " + result + (f.own ? " *" : "") + "\n";
  }
  return out;
}

}  // namespace ks

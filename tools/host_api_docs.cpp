#include "tools/host_api_docs.h"

#include "api/host_functions.h"

namespace ks {

std::string hostApiMethodList() {
  std::string out;
  for (const HostFunctionInfo& f : kHostFunctions) {
    std::string kinds;
    for (const HostArgKind& k : f.kinds) {
      if (!kinds.empty()) kinds += ", ";
      kinds += writtenForm(k.code);
      if (k.optional()) kinds += '?';
    }
    std::string result = f.result;
    if (result == "none") result = "-";
    if (result == "parser") result = "TextCodeParser";
    out += "- `" + std::string(reinterpret_cast<const char*>(f.nameUtf8)) + "` (" + kinds +
           ") \xE2\x86\x92 " + result + (f.own ? " *" : "") + "\n";
  }
  return out;
}

bool findMethodList(const std::string& page, size_t* start, size_t* end) {
  const std::string open = "<!-- method list -->\n", close = "<!-- end of method list -->";
  const size_t a = page.find(open);
  if (a == std::string::npos) return false;
  const size_t b = page.find(close, a + open.size());
  if (b == std::string::npos) return false;
  *start = a + open.size();
  *end = b;
  return true;
}

}  // namespace ks

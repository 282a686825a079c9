// api_docs FILE: rewrites the method list of docs/host-api.md (between its two markers).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/api/host_api_docs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: api_docs docs/host-api.md\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  const std::string begin = "<!-- method list -->\n", end = "<!-- end of method list -->";
  size_t a = text.find(begin), b = text.find(end);
  // A file that cannot be opened reads as empty text and ends here too, before anything is
  // written.
  if (a == std::string::npos || b == std::string::npos || b < a) {
    fputs("api_docs: the markers are missing\n", stderr);
    return 1;
  }
  // Both markers are kept, so the tool can run again on its own output.
  text = text.substr(0, a + begin.size()) + ks::hostApiMethodList() + text.substr(b);
  std::ofstream(argv[1], std::ios::binary) << text;
  return 0;
}

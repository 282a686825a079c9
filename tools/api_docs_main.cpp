// api_docs FILE: rewrites the method list of docs/host-api.md (between its two markers).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/host_api_docs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: api_docs docs/host-api.md\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  size_t start = 0, end = 0;
  if (!ks::findMethodList(text, &start, &end)) {
    fputs("api_docs: the markers are missing\n", stderr);
    return 1;
  }
  text = text.substr(0, start) + ks::hostApiMethodList() + text.substr(end);
  std::ofstream(argv[1], std::ios::binary) << text;
  return 0;
}

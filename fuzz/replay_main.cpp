// Replays a fuzz target's inputs without libFuzzer: every regular file of each folder named
// on the command line, in name order, goes once through LLVMFuzzerTestOneInput. The first
// folder (the seed corpus) must hold at least one file; the others (saved findings) may be
// missing or empty. A broken invariant aborts inside the target, which fails the test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s CORPUS-FOLDER [FOLDER...]\n", argv[0]);
    return 2;
  }
  int total = 0;
  for (int a = 1; a < argc; a++) {
    const std::vector<std::filesystem::path> files = filesIn(argv[a]);
    if (a == 1 && files.empty()) {
      fprintf(stderr, "no seed inputs in %s\n", argv[a]);
      return 2;
    }
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      // A fresh block of exactly the input's size, as libFuzzer hands it over, so a read past
      // the end is seen by the address sanitizer.
      std::vector<uint8_t> data(bytes.begin(), bytes.end());
      printf("%s (%zu bytes)\n", f.filename().string().c_str(), data.size());
      fflush(stdout);
      LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
      total++;
    }
  }
  printf("replayed %d inputs\n", total);
  return 0;
}

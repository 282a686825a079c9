// The JSON engine against RapidJSON (DOM) and nlohmann::json, on the same inputs in one run.
// Parse: our code page 936 text -> tree (the conversion included, as the documents load it),
// and the UTF-16 text -> tree; the peers parse the UTF-8 file. Serialize: tree -> compact code
// page 936 text (and UTF-16); the peers write compact UTF-8. Throughput is counted in bytes of
// the UTF-8 file for everyone, the best of several runs; freeing the trees is not timed (for
// anyone). Then: heap bytes held by our tree per
// input byte (Linux), and odd and very large texts (status, time, no quadratic growth).
// The inputs come from a data folder (--data DIR, by default the shared bench-data folder when
// it exists), else they are made in the same three shapes (bench_inputs.h); the output says which.
#ifndef _WIN32
#include <malloc.h>
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench/bench_inputs.h"
#include "json/engine/json_heap.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/serializer.h"
#include "json/engine/text.h"

namespace ks {

namespace {

// <chrono> does not build with the GBK execution character set; the monotonic clock does.
double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Best time of `runs` calls of f, in seconds; after each timed call `after` runs untimed
// (freeing what a parse made: the peers free their documents there too).
double best(int runs, const std::function<void()>& f, const std::function<void()>& after = {}) {
  double b = 1e30;
  for (int i = 0; i < runs; i++) {
    const double t0 = now();
    f();
    const double s = now() - t0;
    if (after) after();
    if (s < b) b = s;
  }
  return b;
}

std::u16string utf8ToUtf16(const std::string& s) {
  std::u16string u(s.size() + 1, u'\0');
  const int n =
      plat::MultiByteToWideChar(plat::kCodePageUtf8, 0, s.data(), static_cast<int>(s.size()),
                                u.data(), static_cast<int>(u.size()));
  u.resize(static_cast<size_t>(n));
  return u;
}

// The UTF-8 file as code page 936 (what code page 936 cannot hold becomes '?').
std::string toGbk(const std::u16string& u) {
  char* t = utf16UnitsToGbk(u.c_str(), static_cast<int32_t>(u.size()));
  std::string s(t);
  textFree(t);
  return s;
}

Utf16ByteView view(const std::u16string& s) {
  return Utf16ByteView(s.c_str(), static_cast<int32_t>(2 * s.size() + 2));
}

// Parses a code page 936 text the way a document's ParseText does: convert, then parse.
JsonNode* parseGbk(const char* text, int32_t* status) {
  JsonNode* root = newRoot();
  Utf16ByteString u = gbkToUtf16(text);
  *status = parseInto(root, u.view(), kParseDecodeUnicode, nullptr);
  return root;
}

// Heap bytes in use (payload and allocator headers); 0 where the C library cannot tell (Windows).
size_t heapInUse() {
#ifdef _WIN32
  return 0;
#else
  return mallinfo2().uordblks;
#endif
}

int gRuns = 15;
std::string gData = KS_BENCH_DATA;

void runFile(const std::string& name) {
  bool generated = false;
  const std::string utf8 = ks::bench::input(gData, name, &generated);
  const std::u16string u16 = utf8ToUtf16(utf8);
  const std::string gbk = toGbk(u16);
  const double mb = static_cast<double>(utf8.size()) / 1e6;
  const int runs = gRuns;

  int32_t status = 0;
  JsonNode* tree = nullptr;
  auto freeTree = [&] {
    freeNode(tree);
    tree = nullptr;
  };
  const double ourParse = best(
      runs, [&] { tree = parseGbk(gbk.c_str(), &status); }, freeTree);
  if (status != ParseOk) printf("  parse status %d\n", status);
  const double ourParse16 = best(
      runs,
      [&] {
        tree = newRoot();
        parseInto(tree, view(u16), kParseDecodeUnicode, nullptr);
      },
      freeTree);
  tree = parseGbk(gbk.c_str(), &status);
  const double ourFree = best(
      runs, [&] { freeTree(); }, [&] { tree = parseGbk(gbk.c_str(), &status); });
  freeTree();
  rapidjson::Document* rdoc = nullptr;
  const double rjParse = best(
      runs,
      [&] {
        rdoc = new rapidjson::Document;
        rdoc->Parse(utf8.c_str(), utf8.size());
      },
      [&] { delete rdoc; });
  nlohmann::json* njson = nullptr;
  const double nlParse = best(
      runs, [&] { njson = new nlohmann::json(nlohmann::json::parse(utf8)); },
      [&] { delete njson; });

  JsonNode* root = parseGbk(gbk.c_str(), &status);
  size_t ourOut = 0, ourOut16 = 0;
  const double ourWrite = best(runs, [&] {
    char* t = toJsonText(root, false, true, 0);
    ourOut = strlen(t);
    textFree(t);
  });
  const double ourWrite16 = best(runs, [&] {
    Utf16ByteString s = toJsonUtf16(root, false, true, 0);
    ourOut16 = static_cast<size_t>(s.size());
  });
  rapidjson::Document rd;
  rd.Parse(utf8.c_str(), utf8.size());
  const double rjWrite = best(runs, [&] {
    rapidjson::StringBuffer sb;
    rapidjson::Writer<rapidjson::StringBuffer> w(sb);
    rd.Accept(w);
  });
  const nlohmann::json nj = nlohmann::json::parse(utf8);
  const double nlWrite = best(runs, [&] { std::string s = nj.dump(); });
  freeNode(root);

  // Heap held by the tree: bytes in use (payload and allocator headers) before and after.
  const size_t before = heapInUse();
  JsonNode* held = parseGbk(gbk.c_str(), &status);
  const size_t after = heapInUse();
  freeNode(held);

  printf("%s (%s; %.2f MB UTF-8, %zu bytes code page 936)\n", name.c_str(),
         generated ? "made here" : (gData + "/" + name).c_str(), mb, gbk.size());
  printf(
      "  parse    ours gbk %7.1f MB/s  utf16 %7.1f  | rapidjson %7.1f  nlohmann %7.1f"
      "  | ratio gbk: %.2fx rapidjson, %.2fx nlohmann; utf16: %.2fx, %.2fx\n",
      mb / ourParse, mb / ourParse16, mb / rjParse, mb / nlParse, rjParse / ourParse,
      nlParse / ourParse, rjParse / ourParse16, nlParse / ourParse16);
  printf(
      "  write    ours gbk %7.1f MB/s  utf16 %7.1f  | rapidjson %7.1f  nlohmann %7.1f"
      "  | ratio gbk: %.2fx rapidjson, %.2fx nlohmann; utf16: %.2fx, %.2fx\n",
      mb / ourWrite, mb / ourWrite16, mb / rjWrite, mb / nlWrite, rjWrite / ourWrite,
      nlWrite / ourWrite, rjWrite / ourWrite16, nlWrite / ourWrite16);
  printf(
      "  tree     %.2f heap bytes per input byte (%zu bytes), freed in %.2f ms; output %zu bytes"
      " gbk, %zu utf16\n",
      static_cast<double>(after - before) / static_cast<double>(utf8.size()), after - before,
      ourFree * 1e3, ourOut, ourOut16);
  // The conversion alone, to show its share of the code page 936 parse.
  const double conv = best(runs, [&] { Utf16ByteString u = gbkToUtf16(gbk.c_str()); });
  const double toGbkTime = best(runs, [&] {
    char* t = utf16UnitsToGbk(u16.c_str(), static_cast<int32_t>(u16.size()));
    textFree(t);
  });
  printf("  convert  gbk->utf16 %7.1f MB/s, utf16->gbk %7.1f MB/s\n", mb / conv, mb / toGbkTime);
}

// Odd and large texts: each has a defined status, and time grows with the size alone.
void runOddTexts() {
  struct Odd {
    const char* what;
    std::u16string text;
  };
  std::vector<Odd> odd;
  auto repeat = [](const std::u16string& s, size_t n) {
    std::u16string r;
    r.reserve(s.size() * n);
    for (size_t i = 0; i < n; i++) r += s;
    return r;
  };
  const size_t big = 50u * 1000 * 1000;  // units: 100 MB of UTF-16
  odd.push_back(
      {"100 MB array of small objects",
       u"[" + repeat(u"{\"id\":12345,\"name\":\"abcdefgh\",\"ok\":true},", big / 40) + u"0]"});
  odd.push_back({"100 MB bare string", u"\"" + std::u16string(big, u'x') + u"\""});
  odd.push_back({"100 MB bare string holding brackets", u"\"" + repeat(u"{}a", big / 3) + u"\""});
  odd.push_back({"100 MB of '[' (unclosed)", std::u16string(big, u'[')});
  odd.push_back({"100 MB of commas in an array", u"[" + std::u16string(big, u',') + u"]"});
  odd.push_back({"100 MB unclosed quote", u"[\"" + std::u16string(big, u'y')});
  odd.push_back(
      {"100 MB of one member's duplicates", u"{" + repeat(u"\"a\":1,", big / 6) + u"\"a\":2}"});
  odd.push_back(
      {"10 MB array of small objects",
       u"[" + repeat(u"{\"id\":12345,\"name\":\"abcdefgh\",\"ok\":true},", big / 400) + u"0]"});
  for (const Odd& o : odd) {
    JsonNode* root = newRoot();
    int32_t pos = 0, status = 0;
    const double s = best(1, [&] { status = parseInto(root, view(o.text), 1, &pos); });
    printf("  %-40s status %d at %d, %.2f s, %.0f MB/s of UTF-16\n", o.what, status, pos, s,
           2.0 * static_cast<double>(o.text.size()) / 1e6 / s);
    freeNode(root);
  }
}

}  // namespace

// json_bench [--data DIR] [--no-odd] [--runs N] [--only file.json]
int run(int argc, char** argv) {
  createJsonHeap();
  bool odd = true;
  const char* only = nullptr;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--no-odd") == 0) odd = false;
    if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) gRuns = atoi(argv[++i]);
    if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
    if (strcmp(argv[i], "--data") == 0 && i + 1 < argc) gData = argv[++i];
  }
  printf("data folder: %s (inputs it lacks are made here)\n", gData.c_str());
  for (const char* f : ks::bench::kInputNames) {
    if (only == nullptr || strcmp(only, f) == 0) runFile(f);
  }
  if (!odd) return 0;
  printf("odd and large texts:\n");
  runOddTexts();
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

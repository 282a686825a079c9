// The JSON engine against RapidJSON (DOM) and nlohmann::json, on the same inputs in one run.
// Parse: our code page 936 text -> tree (the conversion included, as the documents load it),
// and the UTF-16 text -> tree; the peers parse the UTF-8 file. Serialize: tree -> compact code
// page 936 text (and UTF-16); the peers write compact UTF-8. Throughput is counted in bytes of
// the UTF-8 file for everyone. The contenders of one comparison take turns round by round
// (rounds.h); each one's best round gives its throughput and the ratios, and the spread of its
// rounds is printed with them. Freeing the trees is not timed (for anyone). Then: heap bytes
// held by our tree per input byte (Linux), and odd and very large texts (status, time, no
// quadratic growth).
// The inputs come from a data folder (--data DIR, by default the shared bench-data folder when
// it exists), else they are made in the same three shapes (bench_inputs.h); the output says which.
#ifndef _WIN32
#include <malloc.h>
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
#include "bench/rounds.h"
#include "json/engine/json_heap.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/serializer.h"
#include "json/engine/text.h"

namespace ks {

namespace {

using bench::Contender;
using bench::Timing;

// The best time of `runs` calls of f, in seconds (a contender alone: nothing to compare).
double best(int runs, const std::function<void()>& f, const std::function<void()>& after = {}) {
  return bench::interleave(runs, {{"", f, after}})[0].best;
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

int gRuns = 30;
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
  rapidjson::Document* rdoc = nullptr;
  nlohmann::json* njson = nullptr;
  const std::vector<Contender> parsers = {
      {"ours-gbk", [&] { tree = parseGbk(gbk.c_str(), &status); }, freeTree},
      {"ours-utf16",
       [&] {
         tree = newRoot();
         parseInto(tree, view(u16), kParseDecodeUnicode, nullptr);
       },
       freeTree},
      {"rapidjson",
       [&] {
         rdoc = new rapidjson::Document;
         rdoc->Parse(utf8.c_str(), utf8.size());
       },
       [&] { delete rdoc; }},
      {"nlohmann", [&] { njson = new nlohmann::json(nlohmann::json::parse(utf8)); },
       [&] { delete njson; }},
  };
  const std::vector<Timing> parse = bench::interleave(runs, parsers);
  if (status != kParseOk) printf("  parse status %d\n", status);
  tree = parseGbk(gbk.c_str(), &status);
  const double ourFree = best(
      runs, [&] { freeTree(); }, [&] { tree = parseGbk(gbk.c_str(), &status); });
  freeTree();

  JsonNode* root = parseGbk(gbk.c_str(), &status);
  size_t ourOut = 0, ourOut16 = 0;
  rapidjson::Document rd;
  rd.Parse(utf8.c_str(), utf8.size());
  const nlohmann::json nj = nlohmann::json::parse(utf8);
  const std::vector<Contender> writers = {
      {"ours-gbk",
       [&] {
         char* t = toJsonText(root, false, true, 0);
         ourOut = strlen(t);
         textFree(t);
       }},
      {"ours-utf16",
       [&] {
         Utf16ByteString s = toJsonUtf16(root, false, true, 0);
         ourOut16 = static_cast<size_t>(s.size());
       }},
      {"rapidjson",
       [&] {
         rapidjson::StringBuffer sb;
         rapidjson::Writer<rapidjson::StringBuffer> w(sb);
         rd.Accept(w);
       }},
      {"nlohmann", [&] { std::string s = nj.dump(); }},
  };
  const std::vector<Timing> write = bench::interleave(runs, writers);
  freeNode(root);

  // Heap held by the tree: bytes in use (payload and allocator headers) before and after.
  const size_t before = heapInUse();
  JsonNode* held = parseGbk(gbk.c_str(), &status);
  const size_t after = heapInUse();
  freeNode(held);

  printf("%s (%s; %.2f MB UTF-8, %zu bytes code page 936)\n", name.c_str(),
         generated ? "made here" : (gData + "/" + name).c_str(), mb, gbk.size());
  // Throughput and ratios from each contender's best round.
  auto line = [&](const char* what, const std::vector<Contender>& cs,
                  const std::vector<Timing>& t) {
    printf(
        "  %-8s ours gbk %7.1f MB/s  utf16 %7.1f  | rapidjson %7.1f  nlohmann %7.1f"
        "  | ratio gbk: %.2fx rapidjson, %.2fx nlohmann; utf16: %.2fx, %.2fx\n",
        what, mb / t[0].best, mb / t[1].best, mb / t[2].best, mb / t[3].best, t[2].best / t[0].best,
        t[3].best / t[0].best, t[2].best / t[1].best, t[3].best / t[1].best);
    bench::printSpread(runs, cs, t);
  };
  line("parse", parsers, parse);
  line("write", writers, write);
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

// json_bench [--data DIR] [--no-odd] [--rounds N] [--only file.json]
int run(int argc, char** argv) {
  createJsonHeap();
  bool odd = true;
  const char* only = nullptr;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--no-odd") == 0) odd = false;
    if ((strcmp(argv[i], "--rounds") == 0 || strcmp(argv[i], "--runs") == 0) && i + 1 < argc) {
      gRuns = atoi(argv[++i]);
    }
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

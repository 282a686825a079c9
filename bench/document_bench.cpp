// The status command's JSON path on the host's account list, against peers in the same run:
// parse the answer, list the member names of "QQlist", read one account's "收发信息" by path.
// Kestrune: JsonDocument ParseText + GetMemberNames + GetText on the code page 936 text.
// rapidjson and nlohmann-json: the same steps on the UTF-8 form of the same text.
// Prints nanoseconds per request and the ratio Kestrune / peer (below 1: Kestrune faster).
#include <rapidjson/document.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "bench/bench_inputs.h"
#include "json/document.h"

namespace ks {

namespace {

using ks::bench::accountList;
using ks::bench::lastAccount;

volatile size_t sink;

double secondsNow() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Runs f until at least 0.3 s have passed; nanoseconds per call. (<chrono> does not build with
// a GBK execution character set, hence clock_gettime; the benchmarks are Linux programs.)
template <class F>
double nsPerCall(F f) {
  size_t calls = 0;
  const double start = secondsNow();
  double now = start;
  do {
    for (int i = 0; i < 8; ++i) f();
    calls += 8;
    now = secondsNow();
  } while (now - start < 0.3);
  return (now - start) * 1e9 / calls;
}

double kestrune(const std::string& text, const std::string& account) {
  const std::string path = "QQlist." + account + KS_GBK(".收发信息");
  return nsPerCall([&] {
    JsonDocument doc;
    doc.ParseText(text.c_str());
    JsonTextArray names;
    const int32_t n = doc.GetMemberNames("QQlist", &names);
    size_t found = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (std::strcmp(names[i], account.c_str()) == 0) found = i;
    }
    HeapText info(doc.GetText(path.c_str()));
    sink = found + info.size();
  });
}

double rapid(const std::string& text, const std::string& account) {
  const char* info = reinterpret_cast<const char*>(u8"收发信息");
  return nsPerCall([&] {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    std::vector<std::string> names;
    size_t found = 0, len = 0;
    auto list = doc.FindMember("QQlist");
    if (list != doc.MemberEnd() && list->value.IsObject()) {
      for (auto& m : list->value.GetObject()) names.emplace_back(m.name.GetString());
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == account) found = i;
      }
      auto acc = list->value.FindMember(account.c_str());
      if (acc != list->value.MemberEnd() && acc->value.IsObject()) {
        auto v = acc->value.FindMember(info);
        if (v != acc->value.MemberEnd() && v->value.IsString()) {
          len = std::string(v->value.GetString()).size();
        }
      }
    }
    sink = found + len;
  });
}

double lohmann(const std::string& text, const std::string& account) {
  const std::string info = reinterpret_cast<const char*>(u8"收发信息");
  return nsPerCall([&] {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> names;
    size_t found = 0, len = 0;
    auto list = doc.find("QQlist");
    if (list != doc.end() && list->is_object()) {
      for (auto& m : list->items()) names.push_back(m.key());
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == account) found = i;
      }
      auto acc = list->find(account);
      if (acc != list->end() && acc->is_object()) {
        auto v = acc->find(info);
        if (v != acc->end() && v->is_string()) len = v->get<std::string>().size();
      }
    }
    sink = found + len;
  });
}

}  // namespace

int run() {
  startJsonDocuments();
  std::printf("status path: ParseText + GetMemberNames(\"QQlist\") + GetText(path), ns/request\n");
  std::printf("%9s %10s %12s %12s %10s %12s %10s\n", "accounts", "bytes", "kestrune", "rapidjson",
              "ratio", "nlohmann", "ratio");
  for (int n : {1, 10, 1000}) {
    const std::string gbk = accountList(n, false);
    const std::string utf8 = accountList(n, true);
    const std::string account = lastAccount(n);
    const double k = kestrune(gbk, account);
    const double r = rapid(utf8, account);
    const double l = lohmann(utf8, account);
    std::printf("%9d %10zu %12.0f %12.0f %10.2f %12.0f %10.2f\n", n, gbk.size(), k, r, k / r, l,
                k / l);
  }
  return 0;
}

}  // namespace ks

int main() {
  return ks::run();
}

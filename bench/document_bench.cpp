// The status command's JSON path on the host's account list, against peers in the same run:
// parse the answer, list the member names of "QQlist", read one account's "收发信息" by path.
// Kestrune: JsonDocument ParseText + GetMemberNames + GetText on the code page 936 text.
// rapidjson and nlohmann-json: the same steps on the UTF-8 form of the same text.
// Prints nanoseconds per request (the best of N rounds in which the three take turns) and the
// ratio Kestrune / peer (below 1: Kestrune faster), with the spread of the rounds.
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/gbk_literal.h"
#include "base/text.h"
#include "bench/bench_inputs.h"
#include "bench/rounds.h"
#include "json/document.h"

namespace ks {

namespace {

using ks::bench::accountList;
using ks::bench::lastAccount;

volatile size_t sink;

// The calls of f that take about `seconds` (at least 8): one round's share of a contender.
template <class F>
long callsFor(F& f, double seconds) {
  long calls = 0;
  const double start = bench::secondsNow();
  do {
    for (int i = 0; i < 8; ++i) f();
    calls += 8;
  } while (bench::secondsNow() - start < seconds);
  return calls;
}

// One request as a contender: each round makes as many calls as about 20 ms held at the start.
template <class F>
bench::Contender contender(const char* name, F f) {
  const long calls = callsFor(f, 0.02);
  return {name,
          [f, calls]() mutable {
            for (long i = 0; i < calls; i++) f();
          },
          {},
          static_cast<double>(calls)};
}

auto kestrune(const std::string& text, const std::string& account) {
  const std::string path = "QQlist." + account + KS_GBK(".收发信息");
  return [text, account, path] {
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
  };
}

auto rapid(const std::string& text, const std::string& account) {
  const char* info = reinterpret_cast<const char*>(u8"收发信息");
  return [text, account, info] {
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
  };
}

auto lohmann(const std::string& text, const std::string& account) {
  const std::string info = reinterpret_cast<const char*>(u8"收发信息");
  return [text, account, info] {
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
  };
}

}  // namespace

// document_bench [--rounds N]
int run(int argc, char** argv) {
  startJsonDocuments();
  int rounds = 15;
  for (int i = 1; i + 1 < argc; i++) {
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[++i]);
  }
  std::printf("status path: ParseText + GetMemberNames(\"QQlist\") + GetText(path), ns/request\n");
  std::printf(
      "(the best of %d rounds, the three taking turns; the spread is interquartile / median)\n",
      rounds);
  std::printf("%9s %10s %12s %12s %10s %12s %10s %s\n", "accounts", "bytes", "kestrune",
              "rapidjson", "ratio", "nlohmann", "ratio", "spread k/r/n");
  for (int n : {1, 10, 1000}) {
    const std::string gbk = accountList(n, false);
    const std::string utf8 = accountList(n, true);
    const std::string account = lastAccount(n);
    const std::vector<bench::Contender> cs = {contender("kestrune", kestrune(gbk, account)),
                                              contender("rapidjson", rapid(utf8, account)),
                                              contender("nlohmann", lohmann(utf8, account))};
    const std::vector<bench::Timing> t = bench::interleave(rounds, cs);
    const double k = t[0].best * 1e9, r = t[1].best * 1e9, l = t[2].best * 1e9;
    std::printf("%9d %10zu %12.0f %12.0f %10.2f %12.0f %10.2f %4.1f/%.1f/%.1f%%\n", n, gbk.size(),
                k, r, k / r, l, k / l, t[0].spread * 100, t[1].spread * 100, t[2].spread * 100);
  }
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

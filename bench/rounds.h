// Timing in rounds for the benchmark programs: the contenders of one comparison run one after
// the other inside each round (the order turning from round to round), so a neighbour's load
// on a shared machine falls on all of them alike. Each contender's best and median of the
// rounds are kept with the spread of its samples. Header-only; not thread-safe.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ks {

namespace bench {

// <chrono> does not build with the GBK execution character set; the monotonic clock does.
inline double secondsNow() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// One contender: `run` is timed; `after` (may be empty) runs untimed right after it, to free
// what run made. A sample is the time of one run divided by `per` (calls or bytes in it).
struct Contender {
  Contender(std::string n, std::function<void()> r, std::function<void()> a = {}, double p = 1)
      : name(std::move(n)), run(std::move(r)), after(std::move(a)), per(p) {}
  std::string name;
  std::function<void()> run;
  std::function<void()> after;
  double per = 1;
};

// What the rounds gave one contender, in seconds per unit of `per`.
struct Timing {
  double best = 0;
  double median = 0;
  double spread = 0;  // (third quartile - first quartile) / median
};

inline Timing summarize(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  Timing t;
  if (n == 0) return t;
  t.best = samples[0];
  t.median = n % 2 != 0 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
  const double q1 = samples[(n - 1) / 4], q3 = samples[(3 * (n - 1) + 3) / 4];
  t.spread = t.median > 0 ? (q3 - q1) / t.median : 0;
  return t;
}

// Runs `rounds` rounds of the contenders (round r starts with contender r mod count) and
// returns their timings in the order given.
inline std::vector<Timing> interleave(int rounds, const std::vector<Contender>& cs) {
  std::vector<std::vector<double>> samples(cs.size());
  for (int r = 0; r < rounds; r++) {
    for (size_t k = 0; k < cs.size(); k++) {
      const Contender& c = cs[(k + static_cast<size_t>(r)) % cs.size()];
      const double t0 = secondsNow();
      c.run();
      const double s = secondsNow() - t0;
      if (c.after) c.after();
      samples[(k + static_cast<size_t>(r)) % cs.size()].push_back(s / c.per);
    }
  }
  std::vector<Timing> out;
  for (const std::vector<double>& s : samples) out.push_back(summarize(s));
  return out;
}

// "rounds 15, spread ours 1.2% rapidjson 0.8% ..." for one comparison.
inline void printSpread(int rounds, const std::vector<Contender>& cs,
                        const std::vector<Timing>& ts) {
  std::printf("           rounds %d, spread (interquartile / median):", rounds);
  for (size_t k = 0; k < cs.size() && k < ts.size(); k++) {
    std::printf(" %s %.1f%%", cs[k].name.c_str(), ts[k].spread * 100);
  }
  std::printf("\n");
}

}  // namespace bench

}  // namespace ks

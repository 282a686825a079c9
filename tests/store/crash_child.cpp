// A child process on the store at argv[1]. With "hold MARKER" (the error tests' other process)
// it holds the store's write lock: inside a transaction it writes the file MARKER, waits 1.5 s
// and commits. Otherwise it is the child of the crash-safety loop (crash_loop.py): it first
// reports what it finds: "integrity <PRAGMA integrity_check's answer>" and "rows <count> <max>
// <last>" (the rows of tx, the highest number, the number the key-value table names). Then,
// unless argv[2] is "check", it commits numbered transactions from max + 1 on, each a row and
// the key "last" together, and reports "committed <n>" after each commit returned, until the
// loop kills it.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "store/store.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  ks::StoreResult<std::unique_ptr<ks::Store>> opened = ks::Store::open(
      {argv[1], {"CREATE TABLE tx(n INTEGER PRIMARY KEY, payload BLOB NOT NULL)"}, 5000});
  if (!opened) {
    std::printf("error %s\n", opened.error().message().c_str());
    return 1;
  }
  ks::Store& s = **opened;
  if (argc > 3 && std::strcmp(argv[2], "hold") == 0) {
    ks::StoreResult<void> held = s.transaction([&](ks::Store& tx) -> ks::StoreResult<void> {
      if (auto r = tx.put("held", 1); !r) return r;
      std::ofstream(argv[3]) << "held\n";
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      return {};
    });
    return held ? 0 : 1;
  }
  auto integrity = s.query("PRAGMA integrity_check");
  auto rows = s.query("SELECT count(*), coalesce(max(n), 0) FROM tx");
  auto last = s.get("last", int64_t{0});
  if (!integrity || !rows || !last) {
    std::printf("error reading\n");
    return 1;
  }
  std::printf("integrity %s\n", (*integrity)[0].text(0).c_str());
  const int64_t max = (*rows)[0].integer(1);
  std::printf("rows %" PRId64 " %" PRId64 " %" PRId64 "\n", (*rows)[0].integer(0), max, *last);
  std::fflush(stdout);
  if (argc > 2 && std::strcmp(argv[2], "check") == 0) return 0;
  for (int64_t n = max + 1;; ++n) {
    ks::Blob payload;
    payload.bytes.assign(512, static_cast<uint8_t>(n));
    ks::StoreResult<void> r = s.transaction([&](ks::Store& tx) -> ks::StoreResult<void> {
      if (auto i = tx.execute("INSERT INTO tx VALUES(?, ?)", n, payload); !i) return i.error();
      return tx.put("last", n);
    });
    if (!r) {
      std::printf("error %s\n", r.error().message().c_str());
      return 1;
    }
    std::printf("committed %" PRId64 "\n", n);
    std::fflush(stdout);
  }
}

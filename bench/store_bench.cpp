// The store against SQLite's C API on the same database settings (WAL, synchronous FULL,
// foreign keys), in one run: inserts (a thousand in one transaction, so the disk's sync counts
// once per round) and point reads by primary key, one thread; and point reads from eight
// threads at once, the store's one serialised connection against a connection per thread.
// Prints microseconds per statement, best and median, and the store's ratio to the C API.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/rounds.h"
#include "sqlite3.h"
#include "store/store.h"

namespace ks {

namespace {

constexpr int kInserts = 1000;
constexpr int kReads = 20000;
constexpr int kThreads = 8;
constexpr int kRows = 10000;
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, name TEXT, n INTEGER)";

sqlite3* openRaw(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  sqlite3_busy_timeout(db, 2000);
  sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  return db;
}

// Point reads through the C API on one connection: prepared once, bound, stepped, reset.
int64_t rawReads(sqlite3* db, int count, unsigned seed) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT name, n FROM t WHERE id = ?", -1, &st, nullptr);
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(seed % kRows) + 1);
    if (sqlite3_step(st) == SQLITE_ROW) {
      // The name is read out as a caller of the C API keeps it, as the store's row does.
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const std::string kept(name, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
      sum += sqlite3_column_int64(st, 1) + static_cast<int64_t>(kept.size());
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  return sum;
}

int64_t storeReads(Store& s, int count, unsigned seed) {
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    auto rows =
        s.query("SELECT name, n FROM t WHERE id = ?", static_cast<int64_t>(seed % kRows) + 1);
    if (rows && !rows->empty()) {
      sum += (*rows)[0].integer(1) + static_cast<int64_t>((*rows)[0].text(0).size());
    }
  }
  return sum;
}

void report(const char* what, const std::vector<bench::Contender>& cs,
            const std::vector<bench::Timing>& ts, int rounds) {
  std::printf("%s\n", what);
  for (size_t k = 0; k < cs.size(); ++k) {
    std::printf("  %-28s best %8.3f us  median %8.3f us\n", cs[k].name.c_str(), ts[k].best * 1e6,
                ts[k].median * 1e6);
  }
  std::printf("  ratio %s / %s: best %.3f, median %.3f\n", cs[0].name.c_str(), cs[1].name.c_str(),
              ts[0].best / ts[1].best, ts[0].median / ts[1].median);
  bench::printSpread(rounds, cs, ts);
}

}  // namespace

// store_bench [--rounds N] [folder]
int run(int argc, char** argv) {
  int rounds = 11;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "kestrune-store-bench";
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else {
      folder = argv[i];
    }
  }
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string storePath = (folder / "store.db").string();
  const std::string rawPath = (folder / "raw.db").string();

  auto opened = Store::open({storePath, {kSchema}, 2000});
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().message().c_str());
    return 1;
  }
  Store& store = **opened;
  sqlite3* raw = openRaw(rawPath);

  // Inserts: a thousand rows in one transaction, into a table emptied after each round.
  int64_t next = 0;
  std::vector<bench::Contender> inserts = {
      {"store insert",
       [&] {
         (void)store.transaction([&](Store& tx) {
           for (int i = 0; i < kInserts; ++i) {
             (void)tx.execute("INSERT INTO t(name, n) VALUES(?, ?)", "member name", ++next);
           }
         });
       },
       [&] { (void)store.execute("DELETE FROM t"); }, kInserts},
      {"C API insert",
       [&] {
         sqlite3_stmt* st = nullptr;
         sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
         sqlite3_prepare_v2(raw, "INSERT INTO t(name, n) VALUES(?, ?)", -1, &st, nullptr);
         for (int i = 0; i < kInserts; ++i) {
           sqlite3_bind_text(st, 1, "member name", -1, SQLITE_STATIC);
           sqlite3_bind_int64(st, 2, ++next);
           sqlite3_step(st);
           sqlite3_reset(st);
         }
         sqlite3_finalize(st);
         sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
       },
       [&] { sqlite3_exec(raw, "DELETE FROM t", nullptr, nullptr, nullptr); }, kInserts},
  };
  report("inserts, 1000 in one transaction", inserts, bench::interleave(rounds, inserts), rounds);

  // The tables for the reads: the same rows in both files.
  (void)store.transaction([&](Store& tx) {
    for (int i = 0; i < kRows; ++i)
      (void)tx.execute("INSERT INTO t(name, n) VALUES(?, ?)", "name", i);
  });
  sqlite3_exec(raw,
               "INSERT INTO t(name, n) WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 "
               "FROM c WHERE x < 9999) SELECT 'name', x FROM c",
               nullptr, nullptr, nullptr);
  int64_t sink = 0;
  std::vector<bench::Contender> reads = {
      {"store point read", [&] { sink += storeReads(store, kReads, 7); }, {}, kReads},
      {"C API point read", [&] { sink += rawReads(raw, kReads, 7); }, {}, kReads},
  };
  report("point reads by primary key, one thread", reads, bench::interleave(rounds, reads), rounds);

  // Eight threads: the store's connection is shared and serialised; the C API contender gives
  // each thread a connection of its own, which WAL lets read in parallel.
  std::vector<sqlite3*> perThread;
  for (int t = 0; t < kThreads; ++t) perThread.push_back(openRaw(rawPath));
  auto onThreads = [&](auto body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { body(t); });
    for (std::thread& th : threads) th.join();
  };
  std::vector<bench::Contender> shared = {
      {"store, 8 threads",
       [&] { onThreads([&](int t) { storeReads(store, kReads / kThreads, t); }); },
       {},
       kReads},
      {"C API, connection per thread",
       [&] {
         onThreads(
             [&](int t) { rawReads(perThread[static_cast<size_t>(t)], kReads / kThreads, t); });
       },
       {},
       kReads},
  };
  report("point reads from 8 threads at once (time per read)", shared,
         bench::interleave(rounds, shared), rounds);

  for (sqlite3* db : perThread) sqlite3_close(db);
  sqlite3_close(raw);
  opened->reset();
  std::filesystem::remove_all(folder);
  std::printf("(checksum %lld)\n", static_cast<long long>(sink));
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

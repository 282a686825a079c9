// The store's SQL, key-value and transaction paths, its schema steps and its threads.
#include "store/store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "store_test_support.h"

namespace ks {
namespace {

using StoreSql = StoreTest;

// Every value kind goes in through a parameter and comes back as the same kind and value.
TEST_F(StoreSql, EveryValueKindRoundTrips) {
  struct Case {
    SqlValue value;
    const char* sqliteType;
  };
  const Case cases[] = {
      {nullptr, "null"},
      {int64_t{0}, "integer"},
      {std::numeric_limits<int64_t>::min(), "integer"},
      {std::numeric_limits<int64_t>::max(), "integer"},
      {-0.5, "real"},
      {1e300, "real"},
      {std::string(), "text"},
      {utf8(u8"签到 ✓ 积分"), "text"},
      {std::string("a\0b", 3), "text"},
      {Blob{}, "blob"},
      {Blob{{0, 1, 0xff, 0}}, "blob"},
  };
  auto s = open();
  ASSERT_TRUE(s->execute("CREATE TABLE v(n INTEGER PRIMARY KEY, x)"));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(s->execute("INSERT INTO v VALUES(?, ?)", static_cast<int64_t>(i), cases[i].value));
    StoreResult<std::vector<Row>> rows = s->query("SELECT x, typeof(x) FROM v WHERE n = ?", i);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0][0], cases[i].value);
    EXPECT_EQ((*rows)[0].text(1), cases[i].sqliteType);
  }
}

// Arguments of each C++ kind an author passes, and the typed reads of a row.
TEST_F(StoreSql, ArgumentsAndTypedColumns) {
  auto s = open();
  ASSERT_TRUE(s->execute("CREATE TABLE m(grp, id, name, score, pic)"));
  const std::u8string name = u8"张三";
  ASSERT_TRUE(s->execute("INSERT INTO m VALUES(?, ?, ?, ?, ?)", 123456789012LL, 7u, name, 2.5f,
                         Blob{{1, 2}}));
  ASSERT_TRUE(s->execute("INSERT INTO m VALUES(?, ?, ?, ?, ?)", int16_t{-3}, true, u8"李四",
                         nullptr, "plain"));
  auto rows = s->query("SELECT grp, id, name, score, pic FROM m ORDER BY rowid");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 2u);
  const Row& a = (*rows)[0];
  EXPECT_EQ(a.integer(0), 123456789012LL);
  EXPECT_EQ(a.integer(1), 7);
  EXPECT_EQ(a.text(2), utf8(u8"张三"));
  EXPECT_EQ(a.real(3), 2.5);
  EXPECT_EQ(a.blob(4), (Blob{{1, 2}}));
  const Row& b = (*rows)[1];
  EXPECT_EQ(b.integer(0), -3);
  EXPECT_EQ(b.integer(1), 1);
  EXPECT_TRUE(b.isNull(3));
  EXPECT_EQ(b.text(4), "plain");
  // Another kind, or no such column, answers the fallback.
  EXPECT_EQ(b.integer(2, -1), -1);
  EXPECT_EQ(b.text(9, "none"), "none");
  EXPECT_EQ(b.real(4, 0.25), 0.25);
}

// A value is never SQL: quotes and statements in a text are stored as they are.
TEST_F(StoreSql, TextsAreBoundNotWritten) {
  auto s = open();
  ASSERT_TRUE(s->execute("CREATE TABLE t(x)"));
  const std::string evil = "'); DROP TABLE t; --";
  ASSERT_TRUE(s->execute("INSERT INTO t VALUES(?)", evil));
  auto rows = s->query("SELECT x FROM t");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].text(0), evil);
}

TEST_F(StoreSql, ExecuteCountsChangedRows) {
  auto s = open();
  ASSERT_TRUE(s->execute("CREATE TABLE t(x)"));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(s->execute("INSERT INTO t VALUES(?)", i));
  EXPECT_EQ(s->lastInsertRowId(), 5);
  StoreResult<int64_t> n = s->execute("UPDATE t SET x = x + 1 WHERE x >= ?", 2);
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 3);
}

// One call runs one statement: a second one after it is refused, not dropped, and a text with
// no statement at all is refused too; spaces and semicolons after the one statement are fine.
TEST_F(StoreSql, OneStatementPerCall) {
  struct Case {
    const char* sql;
    bool runs;
  };
  const Case cases[] = {
      {"CREATE TABLE t(x)", true},
      {"CREATE TABLE t(x);; \r\n\t", true},
      {"CREATE TABLE t(x); DROP TABLE kestrune_kv", false},
      {"", false},
      {"-- a comment only", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    auto s = open();
    StoreResult<int64_t> r = s->execute(c.sql);
    EXPECT_EQ(r.ok(), c.runs);
    if (!r) {
      EXPECT_EQ(r.error().code, StoreErrc::kBadSql);
    }
    auto tables = s->query("SELECT count(*) FROM sqlite_master WHERE name = 't'");
    ASSERT_TRUE(tables);
    EXPECT_EQ((*tables)[0].integer(0), c.runs ? 1 : 0);
    EXPECT_TRUE(s->query("SELECT count(*) FROM kestrune_kv"));
  }
}

using StoreTransaction = StoreTest;

// A transaction commits when its body returns, and is rolled back whole when the body returns
// an error, when one of its statements fails, or when an exception leaves it.
TEST_F(StoreTransaction, CommitsOrRollsBackWhole) {
  enum class End { kReturns, kReturnsError, kStatementFails, kThrows, kInnerFails };
  struct Case {
    End end;
    bool kept;
  };
  const Case cases[] = {{End::kReturns, true},
                        {End::kReturnsError, false},
                        {End::kStatementFails, false},
                        {End::kThrows, false},
                        {End::kInnerFails, false}};
  auto s = open();
  ASSERT_TRUE(s->execute("CREATE TABLE t(x UNIQUE)"));
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    ASSERT_TRUE(s->execute("DELETE FROM t"));
    auto body = [&](Store& tx) -> StoreResult<void> {
      if (auto r = tx.execute("INSERT INTO t VALUES(1)"); !r) return r.error();
      if (auto r = tx.put("k", 1); !r) return r;
      switch (c.end) {
        case End::kReturns:
          return {};
        case End::kReturnsError:
          return StoreError{StoreErrc::kFailed, "refused", {}, 0};
        case End::kStatementFails:
          if (auto r = tx.execute("INSERT INTO t VALUES(1)"); !r) return r.error();
          return {};
        case End::kThrows:
          throw std::runtime_error("handler failed");
        case End::kInnerFails:
          // The inner transaction's error rolls the outer one back even when it goes on.
          (void)tx.transaction([](Store& in) {
            return in.execute("INSERT INTO t VALUES(1)").ok() ? StoreResult<void>()
                                                              : StoreResult<void>(StoreError{});
          });
          return {};
      }
      return {};
    };
    StoreResult<void> r;
    if (c.end == End::kThrows) {
      EXPECT_THROW(r = s->transaction(body), std::runtime_error);
    } else {
      r = s->transaction(body);
      EXPECT_EQ(r.ok(), c.kept);
    }
    auto rows = s->query("SELECT count(*) FROM t");
    ASSERT_TRUE(rows);
    EXPECT_EQ((*rows)[0].integer(0), c.kept ? 1 : 0);
    EXPECT_EQ(*s->get("k", int64_t{0}), c.kept ? 1 : 0);
    ASSERT_TRUE(s->erase("k"));
  }
}

using StoreKeyValue = StoreTest;

TEST_F(StoreKeyValue, GetPutEraseEveryKind) {
  auto s = open();
  // Missing: the default, of each kind.
  EXPECT_EQ(*s->get("none", int64_t{-1}), -1);
  EXPECT_EQ(*s->get("none", std::string("d")), "d");
  EXPECT_FALSE(s->get("none")->has_value());

  const SqlValue values[] = {int64_t{42}, 0.125, utf8(u8"群设置"), Blob{{9, 0, 9}}, nullptr};
  for (const SqlValue& v : values) {
    SCOPED_TRACE(v.index());
    ASSERT_TRUE(s->put(u8"键", v));
    StoreResult<std::optional<SqlValue>> got = s->get(u8"键");
    ASSERT_TRUE(got);
    ASSERT_TRUE(got->has_value());
    EXPECT_EQ(**got, v);
  }
  // A value of another kind than asked: the default.
  ASSERT_TRUE(s->put("n", 5));
  EXPECT_EQ(*s->get("n", std::string("text")), "text");
  EXPECT_EQ(*s->get("n", int64_t{0}), 5);

  EXPECT_TRUE(*s->erase("n"));
  EXPECT_FALSE(*s->erase("n"));
  EXPECT_EQ(*s->get("n", int64_t{7}), 7);
}

TEST_F(StoreKeyValue, SurvivesReopening) {
  {
    auto s = open();
    ASSERT_TRUE(s->put("points", 30));
  }
  auto s = open();
  EXPECT_EQ(*s->get("points", int64_t{0}), 30);
}

using StoreSchemaSteps = StoreTest;

const std::vector<std::string> kSteps = {
    "CREATE TABLE member(id INTEGER PRIMARY KEY, points INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE sign_in(id INTEGER REFERENCES member(id), day TEXT)",
    "ALTER TABLE member ADD COLUMN name TEXT; CREATE INDEX sign_in_day ON sign_in(day)",
};

int64_t versionOf(Store& s) {
  auto rows = s.query("PRAGMA user_version");
  return rows && !rows->empty() ? (*rows)[0].integer(0) : -1;
}

// Fresh: every step; partial: only the missing ones (a step run twice would fail, as its
// CREATE TABLE has no IF NOT EXISTS); the same version again: none.
TEST_F(StoreSchemaSteps, AppliesTheMissingSteps) {
  for (size_t known : {size_t{0}, size_t{1}, size_t{3}, size_t{3}}) {
    SCOPED_TRACE(known);
    auto s = open({kSteps.begin(), kSteps.begin() + static_cast<std::ptrdiff_t>(known)});
    ASSERT_TRUE(s);
    EXPECT_EQ(versionOf(*s), static_cast<int64_t>(known));
  }
  auto s = open(kSteps);
  ASSERT_TRUE(s->execute("INSERT INTO member(id, name) VALUES(1, ?)", u8"王五"));
  // Foreign keys are on: a sign-in of a member that does not exist is refused.
  StoreResult<int64_t> orphan = s->execute("INSERT INTO sign_in VALUES(2, '2027-01-05')");
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().code, StoreErrc::kConstraint);
  EXPECT_TRUE(s->execute("INSERT INTO sign_in VALUES(1, '2027-01-05')"));
}

// A step that fails applies none of the missing ones: the version and the tables stay.
TEST_F(StoreSchemaSteps, AFailingStepAppliesNone) {
  ASSERT_TRUE(open({kSteps[0]}));
  takeLog();
  StoreResult<std::unique_ptr<Store>> bad =
      Store::open({pathOf("t.db"), {kSteps[0], kSteps[1], "CREATE TABLE member(x)"}, 50});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().code, StoreErrc::kSchemaStep);
  EXPECT_NE(bad.error().cause.find("step 3"), std::string::npos);
  EXPECT_NE(bad.error().sqlite.find("already exists"), std::string::npos);
  EXPECT_EQ(takeLog().size(), 1u);
  auto s = open({kSteps[0]});
  EXPECT_EQ(versionOf(*s), 1);
  EXPECT_FALSE(s->query("SELECT * FROM sign_in"));
}

// A tool's view opens a file of any version as it is: no step applied, the version kept.
TEST_F(StoreSchemaSteps, AToolsViewOpensAnyVersion) {
  {
    auto s = open(kSteps);
    ASSERT_TRUE(s->execute("INSERT INTO member(id, name) VALUES(1, ?)", u8"王五"));
  }
  StoreResult<std::unique_ptr<Store>> view = Store::open({pathOf("t.db"), {}, 50, true});
  ASSERT_TRUE(view) << view.error().message();
  EXPECT_EQ(versionOf(**view), 3);
  auto rows = (*view)->query("SELECT name FROM member WHERE id = 1");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0].text(0), utf8(u8"王五"));
}

// The store's settings on every connection it opens.
TEST_F(StoreSql, ConnectionSettings) {
  auto s = open();
  const std::pair<const char*, SqlValue> pragmas[] = {
      {"PRAGMA journal_mode", std::string("wal")},
      {"PRAGMA synchronous", int64_t{2}},  // FULL
      {"PRAGMA foreign_keys", int64_t{1}},
      {"PRAGMA busy_timeout", int64_t{50}},
  };
  for (const auto& [sql, want] : pragmas) {
    auto rows = s->query(sql);
    ASSERT_TRUE(rows) << sql;
    EXPECT_EQ((*rows)[0][0], want) << sql;
  }
}

// Eight threads write and read at once, some in transactions; afterwards every write is there.
TEST_F(StoreSql, EightThreadsWriteAndRead) {
  constexpr int kThreads = 8;
  constexpr int kWrites = 150;
  auto s = open({"CREATE TABLE w(t INTEGER, i INTEGER, PRIMARY KEY(t, i))"});
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        bool ok = false;
        if (i % 3 == 0) {
          ok = s->transaction([&](Store& tx) -> StoreResult<void> {
                  if (auto r = tx.execute("INSERT INTO w VALUES(?, ?)", t, i); !r) return r.error();
                  return tx.put("t" + std::to_string(t), i);
                }).ok();
        } else {
          ok = s->execute("INSERT INTO w VALUES(?, ?)", t, i).ok();
        }
        auto mine = s->query("SELECT count(*) FROM w WHERE t = ?", t);
        if (!ok || !mine || (*mine)[0].integer(0) != i + 1) failures++;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  auto rows = s->query("SELECT t, count(*), min(i), max(i) FROM w GROUP BY t ORDER BY t");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), static_cast<size_t>(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ((*rows)[t], Row({int64_t{t}, int64_t{kWrites}, int64_t{0}, int64_t{kWrites - 1}}));
    EXPECT_EQ(*s->get("t" + std::to_string(t), int64_t{-1}), (kWrites - 1) / 3 * 3);
  }
}

}  // namespace
}  // namespace ks

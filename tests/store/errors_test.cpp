// The store's errors, one row each: the cause and SQLite's message in the error, one log line
// through 输出日志, committed data as it was. And the plug-in's own store over start and unload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "author/utf8.h"
#include "base/plugin_parts.h"
#include "platform/platform.h"
#include "sqlite3.h"
#include "store/plugin_store.h"
#include "store/store.h"
#include "store_test_support.h"

namespace ks {
namespace {

class StoreErrors : public StoreTest {
 public:
  // A store in t.db with one committed value, which no error below may change.
  std::unique_ptr<Store> committed() {
    auto s = open({"CREATE TABLE big(b BLOB)"});
    EXPECT_TRUE(s->put("kept", 1));
    return s;
  }
  void expectKept(Store& s) { EXPECT_EQ(*s.get("kept", int64_t{0}), 1); }
};

TEST_F(StoreErrors, EachCauseNamedAndLoggedOnce) {
  struct Case {
    const char* name;
    StoreErrc code;
    const char* sqlite;  // a part of SQLite's message ("" when SQLite is not asked)
    std::function<StoreError(StoreErrors&)> make;
  };
  const Case cases[] = {
      {"no data folder", StoreErrc::kNoDataFolder, "",
       [](StoreErrors&) {
         startPluginParts(nullptr);
         StoreResult<Store*> s = pluginStore();
         unloadPluginParts();
         return s.error();
       }},
      {"folder cannot be written", StoreErrc::kCannotOpen, "unable to open database file",
       [](StoreErrors& t) {
         std::ofstream(t.pathOf("a-file")) << "x";
         return Store::open({t.pathOf("a-file") + "/t.db", {}, 50}).error();
       }},
      {"not a database", StoreErrc::kNotADatabase, "file is not a database",
       [](StoreErrors& t) {
         std::ofstream(t.pathOf("t.db")) << std::string(4096, 'x');
         return Store::open({t.pathOf("t.db"), {}, 50}).error();
       }},
      {"locked by another process", StoreErrc::kLocked, "database is locked",
       [](StoreErrors& t) {
         auto s = t.committed();
         t.takeLog();
         // The child takes the write lock, says so in a file, and keeps the lock 1.5 s.
         const std::string marker = t.pathOf("held");
         const std::string command = std::string("\"") + KS_STORE_CHILD + "\" \"" +
                                     t.pathOf("t.db") + "\" hold \"" + marker + "\"";
         plat::ProcessInformation child{};
         EXPECT_TRUE(plat::CreateProcessA(command.c_str(), true, &child));
         for (int i = 0; i < 600 && !std::filesystem::exists(marker); ++i) {
           std::this_thread::sleep_for(std::chrono::milliseconds(50));
         }
         EXPECT_TRUE(std::filesystem::exists(marker));
         StoreError e = s->put("kept", 2).error();
         EXPECT_EQ(plat::WaitForSingleObject(child.hProcess, plat::kInfinite), 0u);
         plat::CloseHandle(child.hProcess);
         plat::CloseHandle(child.hThread);
         t.expectKept(*s);
         EXPECT_EQ(*s->get("held", int64_t{0}), 1);  // the other process's commit
         return e;
       }},
      {"locked by another connection", StoreErrc::kLocked, "database is locked",
       [](StoreErrors& t) {
         auto s = t.committed();
         t.takeLog();
         sqlite3* other = nullptr;
         EXPECT_EQ(sqlite3_open(t.pathOf("t.db").c_str(), &other), SQLITE_OK);
         EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
         StoreError e = s->put("kept", 2).error();
         sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(other);
         t.expectKept(*s);
         return e;
       }},
      {"disk full", StoreErrc::kDiskFull, "database or disk is full",
       [](StoreErrors& t) {
         auto s = t.committed();
         auto pages = s->query("PRAGMA page_count");
         EXPECT_TRUE(s->query("PRAGMA max_page_count = " + std::to_string((*pages)[0].integer(0))));
         t.takeLog();
         StoreResult<void> r = s->transaction([](Store& tx) -> StoreResult<void> {
           if (auto p = tx.put("kept", 2); !p) return p;
           auto big = tx.execute("INSERT INTO big VALUES(zeroblob(1000000))");
           if (!big) return big.error();
           return {};
         });
         t.expectKept(*s);
         return r.error();
       }},
      {"SQL that does not compile", StoreErrc::kBadSql, "syntax error",
       [](StoreErrors& t) {
         auto s = t.committed();
         t.takeLog();
         StoreError e = s->query("SELEC value FROM kestrune_kv").error();
         t.expectKept(*s);
         return e;
       }},
      {"wrong number of arguments", StoreErrc::kWrongArguments, "",
       [](StoreErrors& t) {
         auto s = t.committed();
         t.takeLog();
         StoreError e = s->execute("UPDATE kestrune_kv SET value = ? WHERE key = ?", 5).error();
         t.expectKept(*s);
         return e;
       }},
      {"newer schema", StoreErrc::kNewerSchema, "",
       [](StoreErrors& t) {
         t.open({"CREATE TABLE a(x)", "CREATE TABLE b(x)"});
         const std::string before = bytesOf(t.pathOf("t.db"));
         t.takeLog();
         StoreError e = Store::open({t.pathOf("t.db"), {"CREATE TABLE a(x)"}, 50}).error();
         EXPECT_EQ(bytesOf(t.pathOf("t.db")), before);
         EXPECT_FALSE(std::filesystem::exists(t.pathOf("t.db-wal")));
         return e;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    takeLog();
    const StoreError e = c.make(*this);
    EXPECT_EQ(e.code, c.code);
    EXPECT_NE(e.cause.find(storeErrcText(c.code)), std::string::npos) << e.cause;
    if (*c.sqlite == '\0') {
      EXPECT_EQ(e.sqlite, "");
    } else {
      EXPECT_NE(e.sqlite.find(c.sqlite), std::string::npos) << e.sqlite;
      EXPECT_NE(e.sqliteCode, 0);
    }
    const std::vector<std::string> log = takeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(toUtf8(log[0]), "store: " + e.message());
  }
}

using PluginStore = StoreTest;

// The data folder the host gave at start, in GBK, with Chinese characters and spaces: the store
// opens there on first use, closes at unload and finds its data after the next start.
TEST_F(PluginStore, OpensInTheDataFolderAfterStart) {
  const std::filesystem::path data = folder_ / std::filesystem::u8path(u8"插件 数据 目录");
  std::filesystem::create_directories(data);
  const HostText folderGbk = toHostText(data.u8string() + u8"/");

  EXPECT_EQ(pluginStore().error().code, StoreErrc::kNotStarted);
  startPluginParts(folderGbk.c_str());
  StoreResult<Store*> s = pluginStore();
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(*pluginStore(), *s);  // one store until unload
  ASSERT_TRUE((*s)->put(u8"积分", 10));
  unloadPluginParts();
  EXPECT_EQ(pluginStore().error().code, StoreErrc::kNotStarted);
  EXPECT_TRUE(std::filesystem::exists(data / kStoreFileName));

  startPluginParts(folderGbk.c_str());
  s = pluginStore();
  ASSERT_TRUE(s) << s.error().message();
  EXPECT_EQ(*(*s)->get(u8"积分", int64_t{0}), 10);
  unloadPluginParts();
}

// A failed open is logged once and answered again without a second line until the next start.
TEST_F(PluginStore, AFailedOpenIsLoggedOnce) {
  std::ofstream(pathOf(kStoreFileName)) << std::string(4096, 'x');
  const HostText folderGbk = toHostText(folder_.u8string());
  startPluginParts(folderGbk.c_str());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pluginStore().error().code, StoreErrc::kNotADatabase);
  EXPECT_EQ(takeLog().size(), 1u);
  unloadPluginParts();
}

}  // namespace
}  // namespace ks

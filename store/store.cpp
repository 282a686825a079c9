// One SQLite connection behind a recursive lock: every call takes it, a transaction keeps it
// from begin to end on its thread. The connection is opened without SQLite's own mutex, as the
// lock serialises every use of it.
#include "store/store.h"

#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "sqlite3.h"
#include "store/store_internal.h"

namespace ks {

using store_detail::causeOf;
using store_detail::makeError;

namespace {

// More distinct statements than this and the cache starts again (SQL is written in the
// plug-in's code, so a plug-in stays far below it).
constexpr size_t kMaxCachedStatements = 256;

constexpr std::string_view kKeyValueTable =
    "CREATE TABLE IF NOT EXISTS kestrune_kv(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

StoreError sqliteError(sqlite3* db, int rc, const std::string& detail) {
  const char* msg = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int code = db != nullptr ? sqlite3_extended_errcode(db) : rc;
  return makeError(causeOf(code), detail, msg != nullptr ? msg : "", code);
}

// Runs SQL of the store's own (pragmas, the schema steps) that answers no values it needs.
StoreResult<void> execOwn(sqlite3* db, const std::string& sql, const std::string& detail) {
  char* msg = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return {};
  std::string text = msg != nullptr ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  const int code = sqlite3_extended_errcode(db);
  StoreErrc cause = causeOf(code);
  return makeError(cause, detail, std::move(text), code);
}

// The one integer a pragma answers.
StoreResult<int64_t> pragmaInteger(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  int64_t value = 0;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
  }
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    StoreError e = sqliteError(db, rc, sql);
    sqlite3_finalize(st);
    return e;
  }
  sqlite3_finalize(st);
  return value;
}

SqlValue columnValue(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
      return static_cast<int64_t>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      return std::string(p != nullptr ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, i));
      Blob b;
      b.bytes.assign(p, p + sqlite3_column_bytes(st, i));
      return b;
    }
    default:
      return nullptr;
  }
}

int bindArg(sqlite3_stmt* st, int i, const SqlArg& a) {
  switch (a.kind()) {
    case SqlArg::Kind::kInteger:
      return sqlite3_bind_int64(st, i, a.integer());
    case SqlArg::Kind::kReal:
      return sqlite3_bind_double(st, i, a.real());
    case SqlArg::Kind::kText:
      // The caller's bytes live through the call, which ends with the statement reset.
      return sqlite3_bind_text64(st, i, a.bytes().empty() ? "" : a.bytes().data(), a.bytes().size(),
                                 SQLITE_STATIC, SQLITE_UTF8);
    case SqlArg::Kind::kBlob:
      // An empty blob stays a blob (a null pointer would bind null).
      if (a.bytes().empty()) return sqlite3_bind_zeroblob(st, i, 0);
      return sqlite3_bind_blob64(st, i, a.bytes().data(), a.bytes().size(), SQLITE_STATIC);
    case SqlArg::Kind::kNull:
      break;
  }
  return sqlite3_bind_null(st, i);
}

}  // namespace

// The statement cache is looked up by the SQL's bytes without making a string of them.
struct SqlHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct Store::Connection {
  sqlite3* db = nullptr;
  std::recursive_mutex lock;
  std::unordered_map<std::string, sqlite3_stmt*, SqlHash, std::equal_to<>> statements;
  int depth = 0;                     // transactions open on the lock's thread
  std::optional<StoreError> doomed;  // an inner transaction's error: the outer one rolls back

  ~Connection() {
    dropStatements();
    sqlite3_close(db);
  }
  void dropStatements() {
    for (auto& s : statements) sqlite3_finalize(s.second);
    statements.clear();
  }
};

Store::Store(std::unique_ptr<Connection> c) : c_(std::move(c)) {}
Store::~Store() = default;

StoreResult<std::unique_ptr<Store>> Store::open(const StoreOptions& options) {
  auto c = std::make_unique<Connection>();
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(options.path.c_str(), &c->db, flags, nullptr);
  if (rc != SQLITE_OK) return sqliteError(c->db, rc, options.path);
  sqlite3_busy_timeout(c->db, options.busyTimeoutMs);
  sqlite3_extended_result_codes(c->db, 1);

  // The version is read before anything is written, so a newer database stays as it was.
  StoreResult<int64_t> version = pragmaInteger(c->db, "PRAGMA user_version");
  if (!version) return version.error();
  // A tool's view (anyVersion) takes the file's version as the one it knows.
  auto known = static_cast<int64_t>(options.schema.size());
  auto newer = [&](int64_t found) {
    return makeError(StoreErrc::kNewerSchema, options.path + " is at version " +
                                                  std::to_string(found) + ", this plug-in knows " +
                                                  std::to_string(known));
  };
  if (options.anyVersion) known = *version;
  if (*version > known) return newer(*version);
  // WAL: readers do not wait for the writer. synchronous FULL: a commit returns after the WAL
  // is synced, so a reported commit survives a power loss, not only a crash of the process.
  for (const char* pragma :
       {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL", "PRAGMA foreign_keys = ON"}) {
    if (StoreResult<void> r = execOwn(c->db, pragma, pragma); !r) return r.error();
  }

  // The missing steps in one transaction, the version read again inside it (another process may
  // have applied them meanwhile).
  if (StoreResult<void> r = execOwn(c->db, "BEGIN IMMEDIATE", "applying the schema"); !r) {
    return r.error();
  }
  auto rollback = [&](const StoreError& e) -> StoreError {
    sqlite3_exec(c->db, "ROLLBACK", nullptr, nullptr, nullptr);
    return e;
  };
  version = pragmaInteger(c->db, "PRAGMA user_version");
  if (!version) return rollback(version.error());
  if (options.anyVersion) known = *version;
  if (*version > known) return rollback(newer(*version));
  if (StoreResult<void> r = execOwn(c->db, std::string(kKeyValueTable), "the key-value table");
      !r) {
    return rollback(r.error());
  }
  for (int64_t step = *version; step < known; ++step) {
    char* msg = nullptr;
    rc = sqlite3_exec(c->db, options.schema[static_cast<size_t>(step)].c_str(), nullptr, nullptr,
                      &msg);
    if (rc != SQLITE_OK) {
      std::string text = msg != nullptr ? msg : sqlite3_errstr(rc);
      sqlite3_free(msg);
      return rollback(makeError(StoreErrc::kSchemaStep, "step " + std::to_string(step + 1),
                                std::move(text), sqlite3_extended_errcode(c->db)));
    }
  }
  if (*version < known) {
    // A pragma takes no parameter; the number is the plug-in's own count of steps.
    const std::string set = "PRAGMA user_version = " + std::to_string(known);
    if (StoreResult<void> r = execOwn(c->db, set, "applying the schema"); !r) {
      return rollback(r.error());
    }
  }
  if (StoreResult<void> r = execOwn(c->db, "COMMIT", "applying the schema"); !r) {
    return rollback(r.error());
  }
  return std::unique_ptr<Store>(new Store(std::move(c)));
}

Store::Ran Store::run(Utf8View sql, std::span<const SqlArg> args, bool wantRows) {
  std::lock_guard<std::recursive_mutex> hold(c_->lock);
  sqlite3* db = c_->db;
  const std::string_view text = sql.view();
  auto found = c_->statements.find(text);
  sqlite3_stmt* st = nullptr;
  if (found != c_->statements.end()) {
    st = found->second;
  } else {
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.data(), static_cast<int>(text.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK) {
      const int code = sqlite3_extended_errcode(db);
      StoreErrc cause = (code & 0xff) == SQLITE_ERROR ? StoreErrc::kBadSql : causeOf(code);
      return {makeError(cause, std::string(text), sqlite3_errmsg(db), code)};
    }
    const std::string_view rest(tail, static_cast<size_t>(text.data() + text.size() - tail));
    if (st == nullptr || rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
      sqlite3_finalize(st);
      return {makeError(StoreErrc::kBadSql, std::string(text),
                        st == nullptr ? "no statement" : "more than one statement")};
    }
    if (c_->statements.size() >= kMaxCachedStatements) c_->dropStatements();
    c_->statements.emplace(std::string(text), st);
  }

  if (sqlite3_bind_parameter_count(st) != static_cast<int>(args.size())) {
    return {makeError(StoreErrc::kWrongArguments,
                      std::string(text) + ": " + std::to_string(sqlite3_bind_parameter_count(st)) +
                          " parameters, " + std::to_string(args.size()) + " arguments")};
  }
  int i = 1;
  for (const SqlArg& a : args) {
    if (const int rc = bindArg(st, i++, a); rc != SQLITE_OK) {
      StoreError e = sqliteError(db, rc, std::string(text));
      sqlite3_clear_bindings(st);
      return {std::move(e)};
    }
  }

  std::vector<Row> rows;
  int rc = SQLITE_OK;
  const int columns = sqlite3_column_count(st);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (!wantRows) continue;
    std::vector<SqlValue> values;
    values.reserve(static_cast<size_t>(columns));
    for (int col = 0; col < columns; ++col) values.push_back(columnValue(st, col));
    rows.emplace_back(std::move(values));
  }
  Ran ran{std::move(rows), 0};
  if (rc != SQLITE_DONE) {
    ran.rows = sqliteError(db, rc, std::string(text));
  } else {
    ran.changes = sqlite3_changes64(db);
  }
  // Every parameter is bound on each run, so the bindings need no clearing.
  sqlite3_reset(st);
  return ran;
}

int64_t Store::lastInsertRowId() const {
  std::lock_guard<std::recursive_mutex> hold(c_->lock);
  return sqlite3_last_insert_rowid(c_->db);
}

StoreResult<void> Store::begin() {
  c_->lock.lock();
  if (c_->depth++ > 0) return {};
  c_->doomed.reset();
  StoreResult<void> r = execOwn(c_->db, "BEGIN IMMEDIATE", "beginning a transaction");
  if (!r) {
    --c_->depth;
    c_->lock.unlock();
  }
  return r;
}

StoreResult<void> Store::end(const StoreResult<void>& outcome) {
  if (!outcome && !c_->doomed) c_->doomed = outcome.error();
  StoreResult<void> result = outcome;
  if (--c_->depth == 0) {
    if (c_->doomed) {
      // SQLite ends the transaction itself after some errors (a full disk, a lost lock).
      if (sqlite3_get_autocommit(c_->db) == 0) {
        sqlite3_exec(c_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      if (result) result = *c_->doomed;
    } else {
      result = execOwn(c_->db, "COMMIT", "committing a transaction");
      if (!result && sqlite3_get_autocommit(c_->db) == 0) {
        sqlite3_exec(c_->db, "ROLLBACK", nullptr, nullptr, nullptr);
      }
    }
    c_->doomed.reset();
  }
  c_->lock.unlock();
  return result;
}

StoreResult<std::optional<SqlValue>> Store::get(Utf8View key) {
  StoreResult<std::vector<Row>> rows =
      query("SELECT value FROM kestrune_kv WHERE key = ?", key.view());
  if (!rows) return rows.error();
  if (rows->empty()) return std::optional<SqlValue>();
  return std::optional<SqlValue>((*rows)[0][0]);
}

StoreResult<void> Store::put(Utf8View key, const SqlArg& value) {
  StoreResult<int64_t> r = execute(
      "INSERT INTO kestrune_kv(key, value) VALUES(?, ?) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      key.view(), value);
  if (!r) return r.error();
  return {};
}

StoreResult<bool> Store::erase(Utf8View key) {
  StoreResult<int64_t> r = execute("DELETE FROM kestrune_kv WHERE key = ?", key.view());
  if (!r) return r.error();
  return *r > 0;
}

}  // namespace ks

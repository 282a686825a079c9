// An SQLite database for a plug-in: SQL with bound parameters and typed rows, transactions as a
// scope, a small key-value table, and the plug-in's schema steps applied at open. A plug-in
// reaches its own through ks::pluginStore() (store/plugin_store.h); tests and tools open one by
// path. One connection serialised by a lock: any thread may call any method, and a transaction
// holds the lock until it ends, so other threads wait for it rather than see half of it.
//   auto rows = store.query(u8"SELECT name, points FROM member WHERE grp = ?", group);
//   store.transaction([&](ks::Store& s) -> ks::StoreResult<void> {
//     if (auto r = s.execute(u8"UPDATE member SET points = points + 10 WHERE id = ?", id); !r)
//       return r.error();
//     return s.put(u8"last-sign-in", id);
//   });
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "author/utf8.h"
#include "store/sql_value.h"
#include "store/store_error.h"

namespace ks {

struct StoreOptions {
  std::string path;                 // the database file, UTF-8
  std::vector<std::string> schema;  // the schema steps in order (SQL, UTF-8)
  int busyTimeoutMs = 2000;         // how long a call waits for another process's lock
  // Opens a file of any version and applies no step: for a tool beside the plug-in (the
  // development host's script lines), never for the plug-in itself.
  bool anyVersion = false;
};

class Store {
 public:
  // Opens (or makes) the database at options.path: WAL journal, synchronous FULL, foreign
  // keys on, the busy timeout; then applies the schema steps the file lacks (its user_version
  // counts those it has) in one transaction. A database newer than the steps is refused and
  // left as it was. The error is logged.
  static StoreResult<std::unique_ptr<Store>> open(const StoreOptions& options);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Runs one statement with the arguments bound to its parameters in order; the rows it
  // answers, or its error. Statements are prepared once and kept.
  template <class... A>
  StoreResult<std::vector<Row>> query(Utf8View sql, const A&... args) {
    return run(sql, {SqlArg(args)...}, true).rows;
  }
  // The same for a statement without rows: the number of rows it changed.
  template <class... A>
  StoreResult<int64_t> execute(Utf8View sql, const A&... args) {
    Ran r = run(sql, {SqlArg(args)...}, false);
    if (!r.rows) return r.rows.error();
    return r.changes;
  }
  // query with arguments known only at run time.
  StoreResult<std::vector<Row>> queryWith(Utf8View sql, std::span<const SqlArg> args) {
    return run(sql, args, true).rows;
  }
  // The rowid of the last row this connection inserted.
  int64_t lastInsertRowId() const;

  // Runs body(*this) in one transaction (BEGIN IMMEDIATE): commits when it returns (void, or a
  // StoreResult<void> that is ok), rolls back when it returns an error or throws (the exception
  // goes on). Nested calls join the outer transaction. The error of the body, or of the commit.
  template <class F>
  StoreResult<void> transaction(F&& body) {
    if (StoreResult<void> b = begin(); !b) return b;
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<F&, Store&>>) {
        body(*this);
        return end(StoreResult<void>());
      } else {
        return end(StoreResult<void>(body(*this)));
      }
    } catch (...) {
      end(StoreResult<void>(
          StoreError{StoreErrc::kFailed, "an exception left the transaction", {}, 0}));
      throw;
    }
  }

  // The key-value table: a value of any kind under a UTF-8 key.
  StoreResult<std::optional<SqlValue>> get(Utf8View key);
  // The value under key when it holds T's kind (int64_t, double, std::string, Blob), otherwise
  // (none, or another kind) `otherwise`.
  template <class T>
  StoreResult<T> get(Utf8View key, T otherwise) {
    StoreResult<std::optional<SqlValue>> v = get(key);
    if (!v) return v.error();
    if (v->has_value()) {
      if (const T* t = std::get_if<T>(&**v)) return *t;
    }
    return otherwise;
  }
  StoreResult<void> put(Utf8View key, const SqlArg& value);
  // True when the key was there.
  StoreResult<bool> erase(Utf8View key);

 private:
  struct Connection;
  struct Ran {
    StoreResult<std::vector<Row>> rows;
    int64_t changes = 0;
  };
  explicit Store(std::unique_ptr<Connection> c);
  Ran run(Utf8View sql, std::initializer_list<SqlArg> args, bool wantRows) {
    return run(sql, std::span<const SqlArg>(args.begin(), args.size()), wantRows);
  }
  Ran run(Utf8View sql, std::span<const SqlArg> args, bool wantRows);
  StoreResult<void> begin();
  StoreResult<void> end(const StoreResult<void>& outcome);

  std::unique_ptr<Connection> c_;
};

}  // namespace ks

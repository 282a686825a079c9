// What the store answers: a value, or an error that names its cause and SQLite's own message.
// Nothing in the store throws or stops the host; each error is logged once through 输出日志 where
// it is made (store/plugin_store.h). Plain values, safe to copy between threads.
//   ks::StoreResult<int64_t> n = store.get(u8"visits", int64_t{0});
//   if (!n) return ks::reply(event, n.error().message());
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace ks {

// Why a call of the store failed. The causes and their texts are one table (store_error.cpp).
enum class StoreErrc : uint8_t {
  kNoDataFolder,    // the host answered no data folder
  kNotStarted,      // used before the plug-in started or after it unloaded
  kCannotOpen,      // the database file cannot be opened or made (the folder cannot be written)
  kReadOnly,        // the database file cannot be written
  kNotADatabase,    // the file is not an SQLite database
  kCorrupt,         // the database is damaged
  kLocked,          // another connection or process holds the lock past the busy timeout
  kDiskFull,        // the disk (or the database's page limit) is full
  kIo,              // the operating system failed a read or a write
  kBadSql,          // the SQL does not compile
  kConstraint,      // a constraint (unique, not null, foreign key, check) refused the change
  kNewerSchema,     // the database was made by a newer plug-in than this one
  kSchemaStep,      // a schema step failed; none of the missing steps was applied
  kWrongArguments,  // the statement takes another number of parameters than were given
  kFailed,          // anything else SQLite reports
};

struct StoreError {
  StoreErrc code = StoreErrc::kFailed;
  std::string cause;   // what failed, in UTF-8 (the table's text and the details)
  std::string sqlite;  // SQLite's own message ("" when SQLite was not asked)
  int sqliteCode = 0;  // SQLite's extended result code (0 when SQLite was not asked)

  // "cause: SQLite's message" (or the cause alone), as it is logged.
  std::string message() const;
};

// The text of a cause in the table.
const char* storeErrcText(StoreErrc code);

// A value of T or a StoreError. Test it with ok() or as a bool before value().
template <class T>
class StoreResult {
 public:
  StoreResult(T value) : v_(std::move(value)) {}           // NOLINT(google-explicit-constructor)
  StoreResult(StoreError error) : v_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Precondition: ok().
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // Precondition: !ok().
  const StoreError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, StoreError> v_;
};

template <>
class StoreResult<void> {
 public:
  StoreResult() = default;
  StoreResult(StoreError error)
      : error_(std::move(error)), ok_(false) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const StoreError& error() const { return error_; }

 private:
  StoreError error_;
  bool ok_ = true;
};

}  // namespace ks

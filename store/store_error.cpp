// The causes of the store's errors: one row each, with the SQLite result code that means it
// (none for the store's own causes) and the text the error names.
#include "store/store_error.h"

#include <iterator>

#include "author/host_calls.h"
#include "sqlite3.h"
#include "store/store_internal.h"

namespace ks {

namespace {

struct CauseRow {
  StoreErrc code;
  int sqlitePrimary;  // -1: the store's own cause
  const char* text;
};

constexpr CauseRow kCauses[] = {
    {StoreErrc::kNoDataFolder, -1, "the host gave the plug-in no data folder"},
    {StoreErrc::kNotStarted, -1,
     "the store is used before the plug-in started or after it unloaded"},
    {StoreErrc::kCannotOpen, SQLITE_CANTOPEN,
     "the database file cannot be opened or made in its folder"},
    {StoreErrc::kCannotOpen, SQLITE_PERM,
     "the database file cannot be opened or made in its folder"},
    {StoreErrc::kReadOnly, SQLITE_READONLY, "the database file cannot be written"},
    {StoreErrc::kNotADatabase, SQLITE_NOTADB, "the file is not an SQLite database"},
    {StoreErrc::kCorrupt, SQLITE_CORRUPT, "the database file is damaged"},
    {StoreErrc::kLocked, SQLITE_BUSY, "another connection or process holds the database locked"},
    {StoreErrc::kLocked, SQLITE_LOCKED, "another connection or process holds the database locked"},
    {StoreErrc::kDiskFull, SQLITE_FULL, "the disk or the database is full"},
    {StoreErrc::kIo, SQLITE_IOERR, "a read or a write of the database file failed"},
    {StoreErrc::kBadSql, -1, "the SQL does not compile"},
    {StoreErrc::kConstraint, SQLITE_CONSTRAINT, "a constraint refused the change"},
    {StoreErrc::kNewerSchema, -1, "the database was made by a newer version of the plug-in"},
    {StoreErrc::kSchemaStep, -1, "a schema step failed and none of the missing steps was applied"},
    {StoreErrc::kWrongArguments, -1, "the statement takes another number of arguments"},
    {StoreErrc::kFailed, -1, "SQLite failed"},
};

}  // namespace

const char* storeErrcText(StoreErrc code) {
  for (const CauseRow& row : kCauses) {
    if (row.code == code) return row.text;
  }
  return std::prev(std::end(kCauses))->text;
}

std::string StoreError::message() const {
  return sqlite.empty() ? cause : cause + ": " + sqlite;
}

namespace store_detail {

StoreErrc causeOf(int sqliteCode) {
  for (const CauseRow& row : kCauses) {
    if (row.sqlitePrimary == (sqliteCode & 0xff)) return row.code;
  }
  return StoreErrc::kFailed;
}

StoreError makeError(StoreErrc code, const std::string& detail, std::string sqliteMessage,
                     int sqliteCode) {
  StoreError e{code, storeErrcText(code), std::move(sqliteMessage), sqliteCode};
  if (!detail.empty()) e.cause += " (" + detail + ")";
  callHost(&HostApi::输出日志, concat(u8"store: ", e.message()));
  return e;
}

}  // namespace store_detail

}  // namespace ks

// The store's own helpers between its sources: errors made from SQLite's result codes by the
// cause table (store_error.cpp), and their one log line through 输出日志. Not installed.
#pragma once

#include <string>

#include "store/store_error.h"

namespace ks::store_detail {

// The cause for an SQLite result code (primary or extended): its row of the table, kFailed
// when it has none.
StoreErrc causeOf(int sqliteCode);

// An error of cause `code` ("its text (detail)" or the text alone), logged once here.
StoreError makeError(StoreErrc code, const std::string& detail, std::string sqliteMessage = {},
                     int sqliteCode = 0);

}  // namespace ks::store_detail

// The plug-in's own store: the file store.db in the data folder the host gave at start, opened
// on the first call after start and closed when the plug-in unloads (base/plugin_parts.h). A
// plug-in that links Kestrune::store lists its schema steps once, at namespace scope:
//   const ks::StoreSchema schema{u8"CREATE TABLE member(grp INTEGER, id INTEGER, points "
//                                u8"INTEGER NOT NULL, PRIMARY KEY(grp, id))"};
// and calls ks::pluginStore() from any handler or job thread.
#pragma once

#include <initializer_list>
#include <string>

#include "author/utf8.h"
#include "store/store.h"
#include "store/store_error.h"

namespace ks {

// The plug-in's schema steps, in order: step N (from 1) brings the database to version N. Steps
// are only ever added at the end. One StoreSchema per plug-in, at namespace scope.
class StoreSchema {
 public:
  StoreSchema(std::initializer_list<Utf8View> steps);
};

// The plug-in's store, opened on first use: an error (logged once, and answered again on the
// next calls until the plug-in restarts) when the host gave no data folder, the file cannot be
// opened, or its schema is newer than the plug-in's. Before start and after unload: kNotStarted.
// The store lives until unload; do not keep the pointer past it.
StoreResult<Store*> pluginStore();

// The name of the database file in the data folder.
inline constexpr const char* kStoreFileName = "store.db";

}  // namespace ks

# What the package gives a plug-in author: its libraries and its public headers, one per
# line. The install rules, the build tree's include folder for other projects, the SDK
# archive, the examples' source check and the package tests read these lists; a library or a
# header added here is installed, exported and checked with the others.

# The libraries, in the order they link (each links the ones above it it needs); their
# imported targets are Kestrune::<EXPORT_NAME>.
set(KESTRUNE_LIBRARIES
  ks_options
  ks_platform
  ks_base
  ks_json_engine
  ks_json
  ks_host
  ks_api
  ks_author
  ks_later
  ks_sqlite
  ks_store
  ks_status
  ks_plugin
  ks_exports
)

# The headers an author includes and the ones they include, named as an author writes them
# ("plugin/plugin.h"). Everything else in the tree is Kestrune's own: it is not installed and
# not on the include path of another project. (host/permissions_by_name.h is made by the
# build; sqlite3.h is copied from SQLite's amalgamation, cmake/KestruneSqlite.cmake.)
set(KESTRUNE_PUBLIC_HEADERS
  plugin/plugin.h
  plugin/identity.h
  plugin/handlers.h
  author/author.h
  author/utf8.h
  author/events.h
  author/commands.h
  author/host_calls.h
  author/json.h
  author/clock.h
  author/dates.h
  author/detail/calendar.h
  author/detail/commands.h
  author/detail/event_handler.h
  author/detail/event_layout.h
  author/detail/host_calls.h
  author/detail/utf8.h
  later/later.h
  store/store.h
  store/store_error.h
  store/sql_value.h
  store/plugin_store.h
  sqlite3.h
  api/host_api.h
  api/host_functions.h
  api/host_functions.def
  api/host_kinds.h
  api/array_block.h
  api/byte_array.h
  host/records.h
  host/exports.h
  host/byte_block.h
  host/clock_link.h
  host/permissions.h
  host/permissions_by_name.h
  json/document.h
  json/node_ref.h
  status/status_command.h
  base/text.h
  base/json_types.h
  base/gbk_literal.h
  base/identity_text.h
  base/gbk_literal_table.inc
  base/heap_block.h
  base/caller_array.h
  base/utf16_bytes.h
  platform/platform.h
)

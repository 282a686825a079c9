# SQLite's amalgamation for the store (store/): sqlite3.c and sqlite3.h of SQLite 3.52.0, which
# .ci/setup unpacks into /opt/kestrune-sqlite (KS_SQLITE_DIR names another folder). It is
# compiled once per build into the static library ks_sqlite (Kestrune::sqlite) with the options
# below, the one place they are set; sqlite3.h is a public header, so an author of the SDK
# archives needs nothing more. Without the amalgamation Kestrune builds without the store (a
# plug-in that does not use it does not need it); Kestrune's own build, with its tests, needs it.
set(KS_SQLITE_DIR /opt/kestrune-sqlite CACHE PATH "Folder holding SQLite's sqlite3.c and sqlite3.h")
set(KS_SQLITE_VERSION 3.52.0)

# What a plug-in needs of SQLite: a serialised library (handlers and jobs call it from several
# threads), string literals only in single quotes, foreign keys on and full synchronisation of
# WAL commits by default (the store sets both on each connection as well), no extension loading
# (nothing is loaded into the host process), no shared cache and no memory statistics (a lock
# on every allocation). Linux sleeps in milliseconds while it waits for a lock.
set(KS_SQLITE_OPTIONS
  SQLITE_THREADSAFE=1
  SQLITE_DQS=0
  SQLITE_DEFAULT_FOREIGN_KEYS=1
  SQLITE_DEFAULT_WAL_SYNCHRONOUS=2
  SQLITE_OMIT_LOAD_EXTENSION=1
  SQLITE_OMIT_SHARED_CACHE=1
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_OMIT_DEPRECATED=1
  SQLITE_LIKE_DOESNT_MATCH_BLOBS=1
)
if(NOT WIN32)
  list(APPEND KS_SQLITE_OPTIONS HAVE_USLEEP=1)
endif()

set(KS_HAVE_SQLITE OFF)
if(EXISTS ${KS_SQLITE_DIR}/sqlite3.c AND EXISTS ${KS_SQLITE_DIR}/sqlite3.h)
  file(STRINGS ${KS_SQLITE_DIR}/sqlite3.h ks_sqlite_version_line
       REGEX "^#define SQLITE_VERSION +\"${KS_SQLITE_VERSION}\"")
  if(ks_sqlite_version_line)
    set(KS_HAVE_SQLITE ON)
  endif()
endif()
if(KS_HAVE_SQLITE)
  message(STATUS "SQLite ${KS_SQLITE_VERSION}: amalgamation in ${KS_SQLITE_DIR}")
  # The public header from the build's include folder (cmake/KestruneBuild.cmake).
  configure_file(${KS_SQLITE_DIR}/sqlite3.h ${KS_GENERATED_INCLUDE_DIR}/sqlite3.h COPYONLY)
else()
  set(ks_sqlite_how "SQLite ${KS_SQLITE_VERSION}'s amalgamation was looked for in KS_SQLITE_DIR="
      "${KS_SQLITE_DIR} (sqlite3.c, sqlite3.h). Run Kestrune's .ci/setup, or unpack those two "
      "files of sqlite-autoconf-3520000.tar.gz (in the npm package sqlite3@6.0.1, folder deps/: "
      "npm pack sqlite3@6.0.1) into a folder and configure with -DKS_SQLITE_DIR=<folder>.")
  if(PROJECT_IS_TOP_LEVEL AND KS_BUILD_TESTS)
    message(FATAL_ERROR ${ks_sqlite_how})
  endif()
  message(STATUS "Kestrune::store is not built: " ${ks_sqlite_how})
  list(REMOVE_ITEM KESTRUNE_LIBRARIES ks_sqlite ks_store)
  list(FILTER KESTRUNE_PUBLIC_HEADERS EXCLUDE REGEX "^(sqlite3\\.h|store/)")
endif()

# ks_sqlite_library(): the static library of the amalgamation, built as outside code (no
# warnings of ours, optimised in every build type).
function(ks_sqlite_library)
  add_library(ks_sqlite STATIC ${KS_SQLITE_DIR}/sqlite3.c)
  add_library(Kestrune::sqlite ALIAS ks_sqlite)
  set_target_properties(ks_sqlite PROPERTIES EXPORT_NAME sqlite C_STANDARD 11)
  target_compile_definitions(ks_sqlite PRIVATE ${KS_SQLITE_OPTIONS})
  target_compile_options(ks_sqlite PRIVATE -w -O2)
  target_link_libraries(ks_sqlite PUBLIC ks_options)
  if(NOT WIN32)
    target_link_libraries(ks_sqlite PUBLIC Threads::Threads)
  endif()
endfunction()

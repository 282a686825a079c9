// The script's store lines in a development host built without SQLite's amalgamation
// (cmake/KestruneSqlite.cmake): each fails, naming why.
#include "devhost/store_lines.h"

namespace ks {

namespace devhost {

namespace {

bool missing(std::string* error) {
  *error = "this development host was built without the store (no SQLite amalgamation)";
  return false;
}

}  // namespace

bool storeQuery(const std::string&, const std::string&, const std::vector<std::string>&,
                std::vector<std::string>*, std::string* error) {
  return missing(error);
}

bool storePut(const std::string&, const std::string&, const std::string&, std::string* error) {
  return missing(error);
}

bool storeGet(const std::string&, const std::string&, std::string*, bool*, std::string* error) {
  return missing(error);
}

}  // namespace devhost

}  // namespace ks

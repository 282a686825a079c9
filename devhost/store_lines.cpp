// The script's store lines on Kestrune::store, opened as a tool's view (any version, no steps).
#include "devhost/store_lines.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <system_error>

#include "store/plugin_store.h"
#include "store/store.h"

namespace ks {

namespace devhost {

namespace {

std::unique_ptr<Store> openStore(const std::string& dataFolderUtf8, std::string* error) {
  std::string path = dataFolderUtf8;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += kStoreFileName;
  StoreOptions options{path, {}, 2000, true};
  StoreResult<std::unique_ptr<Store>> s = Store::open(options);
  if (!s) {
    *error = s.error().message();
    return nullptr;
  }
  return std::move(*s);
}

// A script word as an argument: a decimal integer, or a text.
SqlArg argOf(const std::string& word) {
  int64_t n = 0;
  const char* end = word.data() + word.size();
  auto [p, ec] = std::from_chars(word.data(), end, n);
  if (!word.empty() && ec == std::errc() && p == end) return n;
  return SqlArg(word);
}

std::string textOf(const SqlValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return std::string(buf, ec == std::errc() ? p : buf);
  }
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* b = std::get_if<Blob>(&v)) {
    std::string hex = "x'";
    for (uint8_t byte : b->bytes) {
      char two[3];
      std::snprintf(two, sizeof two, "%02x", byte);
      hex += two;
    }
    return hex + "'";
  }
  return "null";
}

}  // namespace

bool storeQuery(const std::string& dataFolderUtf8, const std::string& sql,
                const std::vector<std::string>& args, std::vector<std::string>* rows,
                std::string* error) {
  std::unique_ptr<Store> s = openStore(dataFolderUtf8, error);
  if (!s) return false;
  std::vector<SqlArg> bound;
  for (const std::string& a : args) bound.push_back(argOf(a));
  StoreResult<std::vector<Row>> r = s->queryWith(sql, bound);
  if (!r) {
    *error = r.error().message();
    return false;
  }
  rows->clear();
  for (const Row& row : *r) {
    std::string line;
    for (size_t i = 0; i < row.size(); i++) line += (i > 0 ? "|" : "") + textOf(row[i]);
    rows->push_back(line);
  }
  return true;
}

bool storePut(const std::string& dataFolderUtf8, const std::string& key, const std::string& value,
              std::string* error) {
  std::unique_ptr<Store> s = openStore(dataFolderUtf8, error);
  if (!s) return false;
  StoreResult<void> r = s->put(key, argOf(value));
  if (!r) *error = r.error().message();
  return r.ok();
}

bool storeGet(const std::string& dataFolderUtf8, const std::string& key, std::string* value,
              bool* found, std::string* error) {
  std::unique_ptr<Store> s = openStore(dataFolderUtf8, error);
  if (!s) return false;
  StoreResult<std::optional<SqlValue>> r = s->get(key);
  if (!r) {
    *error = r.error().message();
    return false;
  }
  *found = r->has_value();
  *value = *found ? textOf(**r) : std::string();
  return true;
}

}  // namespace devhost

}  // namespace ks

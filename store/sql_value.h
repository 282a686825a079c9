// Values in and out of the store's SQL. In: SqlArg, made implicitly from what an author passes
// (a UTF-8 text, an integer, a double, a Blob, nullptr), bound to the statement's parameters in
// order and never written into the SQL text. Out: a Row of owned Values, one per column.
// Plain values; an SqlArg refers to the caller's bytes for the one call it is made for.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ks {

// Bytes stored as a blob (a text goes as std::string, in UTF-8).
struct Blob {
  std::vector<uint8_t> bytes;
  bool operator==(const Blob&) const = default;
};

// A column's value: null, a 64-bit integer, a double, a UTF-8 text or a blob.
using SqlValue = std::variant<std::nullptr_t, int64_t, double, std::string, Blob>;

// One parameter of a statement.
class SqlArg {
 public:
  enum class Kind : uint8_t { kNull, kInteger, kReal, kText, kBlob };

  SqlArg(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  template <std::integral T>
  SqlArg(T v) : kind_(Kind::kInteger), integer_(static_cast<int64_t>(v)) {}  // NOLINT
  SqlArg(double v) : kind_(Kind::kReal), real_(v) {}  // NOLINT(google-explicit-constructor)
  SqlArg(const char* s) : SqlArg(std::string_view(s != nullptr ? s : "")) {}         // NOLINT
  SqlArg(const char8_t* s) : SqlArg(std::u8string_view(s != nullptr ? s : u8"")) {}  // NOLINT
  SqlArg(std::string_view s) : kind_(Kind::kText), bytes_(s) {}                      // NOLINT
  SqlArg(std::u8string_view s)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::kText), bytes_(reinterpret_cast<const char*>(s.data()), s.size()) {}
  SqlArg(const std::string& s) : SqlArg(std::string_view(s)) {}      // NOLINT
  SqlArg(const std::u8string& s) : SqlArg(std::u8string_view(s)) {}  // NOLINT
  SqlArg(const Blob& b)  // NOLINT(google-explicit-constructor)
      : kind_(Kind::kBlob), bytes_(reinterpret_cast<const char*>(b.bytes.data()), b.bytes.size()) {}
  // A value read from a row, passed on.
  SqlArg(const SqlValue& v);  // NOLINT(google-explicit-constructor)

  Kind kind() const { return kind_; }
  int64_t integer() const { return integer_; }
  double real() const { return real_; }
  std::string_view bytes() const { return bytes_; }  // a text's or a blob's

 private:
  Kind kind_ = Kind::kNull;
  int64_t integer_ = 0;
  double real_ = 0;
  std::string_view bytes_;
};

// One row of a query's answer: the columns' values in the order of the SELECT.
class Row {
 public:
  Row() = default;
  explicit Row(std::vector<SqlValue> values) : values_(std::move(values)) {}

  size_t size() const { return values_.size(); }
  const SqlValue& operator[](size_t i) const { return values_.at(i); }
  bool operator==(const Row&) const = default;

  // Column i as one kind: the value when the column holds that kind, otherwise `otherwise`
  // (a null, another kind, or no column i).
  bool isNull(size_t i) const;
  int64_t integer(size_t i, int64_t otherwise = 0) const;
  double real(size_t i, double otherwise = 0) const;
  std::string text(size_t i, const std::string& otherwise = {}) const;
  Blob blob(size_t i) const;

 private:
  std::vector<SqlValue> values_;
};

}  // namespace ks

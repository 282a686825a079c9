// Values in and out of the store's SQL.
#include "store/sql_value.h"

namespace ks {

SqlArg::SqlArg(const SqlValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) {
    *this = SqlArg(*i);
  } else if (const auto* d = std::get_if<double>(&v)) {
    *this = SqlArg(*d);
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    *this = SqlArg(*s);
  } else if (const auto* b = std::get_if<Blob>(&v)) {
    *this = SqlArg(*b);
  }
}

bool Row::isNull(size_t i) const {
  return i < values_.size() && std::holds_alternative<std::nullptr_t>(values_[i]);
}

int64_t Row::integer(size_t i, int64_t otherwise) const {
  const int64_t* v = i < values_.size() ? std::get_if<int64_t>(&values_[i]) : nullptr;
  return v != nullptr ? *v : otherwise;
}

double Row::real(size_t i, double otherwise) const {
  const double* v = i < values_.size() ? std::get_if<double>(&values_[i]) : nullptr;
  return v != nullptr ? *v : otherwise;
}

std::string Row::text(size_t i, const std::string& otherwise) const {
  const std::string* v = i < values_.size() ? std::get_if<std::string>(&values_[i]) : nullptr;
  return v != nullptr ? *v : otherwise;
}

Blob Row::blob(size_t i) const {
  const Blob* v = i < values_.size() ? std::get_if<Blob>(&values_[i]) : nullptr;
  return v != nullptr ? *v : Blob{};
}

}  // namespace ks

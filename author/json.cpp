#include "author/json.h"

#include <utility>

#include "base/code_page.h"
#include "base/utf16_bytes.h"
#include "json/document.h"
#include "json/node_ref.h"
#include "platform/platform.h"

namespace ks {

namespace {

// A UTF-8 text in the documents' UTF-16 form: its units and one NUL unit, as ParseText and
// the plain methods hand theirs on.
class Units {
 public:
  explicit Units(Utf8View text) : units_(fromCodePage(plat::kCodePageUtf8, text.view())) {}
  Utf16ByteView view() const {
    return Utf16ByteView(units_.c_str(), static_cast<int32_t>(2 * (units_.size() + 1)));
  }
  // A text that has no units has no bytes either.
  Utf16ByteView bytes() const { return units_.empty() ? Utf16ByteView() : view(); }

 private:
  std::u16string units_;
};

Utf8Text utf8Of(const Utf16ByteString& s) {
  return Utf8Text(toCodePage(plat::kCodePageUtf8,
                             std::u16string_view(s.units(), static_cast<size_t>(s.length()))));
}

// A member's reference, held with the value it was found in so the document stays.
struct HeldMember {
  std::shared_ptr<JsonNodeRef> within;
  JsonNodeRef member;
};

}  // namespace

Utf8JsonValue::Utf8JsonValue(std::shared_ptr<JsonNodeRef> node) : node_(std::move(node)) {}

bool Utf8JsonValue::hasValue() const {
  return node_ != nullptr && node_->HasValue();
}

JsonKind Utf8JsonValue::kind(Utf8View path) const {
  if (node_ == nullptr) return kJsonNoKind;
  return static_cast<JsonKind>(node_->GetKindUtf16(Units(path).view()));
}

Utf8Text Utf8JsonValue::text(Utf8View path) const {
  if (node_ == nullptr) return Utf8Text();
  return utf8Of(node_->GetTextUtf16(Units(path).view()));
}

double Utf8JsonValue::number(Utf8View path) const {
  return node_ != nullptr ? node_->GetDoubleUtf16(Units(path).view()) : 0;
}

int64_t Utf8JsonValue::integer(Utf8View path) const {
  return node_ != nullptr ? node_->GetInt64Utf16(Units(path).view()) : 0;
}

bool Utf8JsonValue::boolean(Utf8View path) const {
  return node_ != nullptr && node_->GetBoolUtf16(Units(path).view());
}

int32_t Utf8JsonValue::count(Utf8View path) const {
  return node_ != nullptr ? node_->GetCountUtf16(Units(path).view()) : 0;
}

std::vector<std::string> Utf8JsonValue::memberNames(Utf8View path) const {
  std::vector<std::string> out;
  if (node_ == nullptr) return out;
  JsonUtf16Array names;
  const int32_t n = node_->GetMemberNamesUtf16(Units(path).view(), &names);
  out.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) out.push_back(utf8Of(names[i]));
  return out;
}

Utf8JsonValue Utf8JsonValue::member(Utf8View path, Utf8View name) const {
  if (node_ == nullptr) return Utf8JsonValue();
  JsonNodeRef found = node_->GetMemberUtf16(Units(path).view(), Units(name).view());
  if (!found.HasValue()) return Utf8JsonValue();
  auto held = std::make_shared<HeldMember>(HeldMember{node_, found});
  return Utf8JsonValue(std::shared_ptr<JsonNodeRef>(held, &held->member));
}

Utf8Json::Utf8Json(Utf8View text) {
  auto doc = std::make_shared<JsonDocument>();
  int32_t status = kParseNoText;
  doc->ParseUtf16(Units(text).bytes(), {}, &status);
  status_ = static_cast<ParseStatus>(status);
  node_ = std::move(doc);
}

ParseStatus Utf8Json::status() const {
  return node_ != nullptr ? status_ : kParseNoText;
}

}  // namespace ks

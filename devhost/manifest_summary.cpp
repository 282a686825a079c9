#include "devhost/manifest_summary.h"

#include "base/text.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

constexpr int32_t kKindDouble = 1, kKindInt64 = 2, kKindObject = 6;

}  // namespace

bool ManifestSummary::read(const char* gbk) {
  startJsonDocuments();  // the host's own documents; the plug-in has its own inside the library
  status_ = 0;
  position_ = 0;
  isJson_ =
      doc_.LoadText(gbk ? gbk : "", {}, &status_, &position_) && doc_.GetKind() == kKindObject;
  if (!isJson_) doc_.LoadText();
  return isJson_;
}

std::optional<std::string> ManifestSummary::valueText(const std::string& pathUtf8) const {
  std::string path = utf8ToGbk(pathUtf8);
  if (!doc_.Exists(path.c_str())) return std::nullopt;
  HeapText text(doc_.GetText(path.c_str()));
  return gbkToUtf8(text.get() ? text.get() : "");
}

std::optional<int32_t> ManifestSummary::address(const char* key) const {
  int32_t kind = doc_.GetKind(key);
  if (kind != kKindInt64 && kind != kKindDouble) return std::nullopt;
  return static_cast<int32_t>(doc_.GetInt64(key));
}

int32_t ManifestSummary::permissionCount() const {
  return doc_.GetKind("data.needapilist") == kKindObject ? doc_.GetCount("data.needapilist") : 0;
}

std::vector<std::string> ManifestSummary::permissionNames() const {
  std::vector<std::string> out;
  if (doc_.GetKind("data.needapilist") != kKindObject) return out;
  JsonTextArray names;
  const int32_t n = doc_.GetMemberNames("data.needapilist", &names);
  for (int32_t i = 0; i < n; i++) out.push_back(gbkToUtf8(names[i] ? names[i] : ""));
  return out;
}

}  // namespace devhost

}  // namespace ks

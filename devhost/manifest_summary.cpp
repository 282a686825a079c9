#include "devhost/manifest_summary.h"

#include "base/json_types.h"
#include "base/text.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

bool ManifestSummary::read(const char* gbk) {
  startJsonDocuments();  // the host's own documents; the plug-in has its own inside the library
  status_ = 0;
  position_ = 0;
  isJson_ =
      doc_.LoadText(gbk ? gbk : "", {}, &status_, &position_) && doc_.GetKind() == kJsonObject;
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
  if (kind != kJsonInt64 && kind != kJsonDouble) return std::nullopt;
  return static_cast<int32_t>(doc_.GetInt64(key));
}

int32_t ManifestSummary::permissionCount() const {
  return doc_.GetKind("data.needapilist") == kJsonObject ? doc_.GetCount("data.needapilist") : 0;
}

}  // namespace devhost

}  // namespace ks

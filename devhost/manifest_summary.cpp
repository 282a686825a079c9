#include "devhost/manifest_summary.h"

#include <algorithm>
#include <cstdio>

#include "base/json_types.h"
#include "base/text.h"
#include "devhost/text_convert.h"
#include "platform/gbk.h"

namespace ks {

namespace devhost {

std::string describeManifestFault(const std::string& gbk, int32_t position) {
  const size_t end = position < 0 ? 0 : std::min(static_cast<size_t>(position), gbk.size());
  std::vector<std::string> path;  // the keys of the objects open at i
  std::string key;                // the last member name read
  for (size_t i = 0; i < end;) {
    const char c = gbk[i];
    if (c == '"') {
      size_t j = i + 1;
      while (j < gbk.size() && gbk[j] != '"')
        j += gbk[j] == '\\' ? 2 : gbk::charLength(gbk.data(), j, gbk.size());
      const std::string text = gbk.substr(i + 1, std::min(j, gbk.size()) - i - 1);
      size_t k = j + 1;
      while (k < gbk.size() &&
             (gbk[k] == ' ' || gbk[k] == '\t' || gbk[k] == '\r' || gbk[k] == '\n'))
        k++;
      if (k < gbk.size() && gbk[k] == ':') key = text;
      i = j + 1;
    } else {
      if (c == '{') path.push_back(key);
      if (c == '}' && !path.empty()) path.pop_back();
      i++;
    }
  }
  if (key.empty()) return std::string();
  std::string name;
  for (const std::string& k : path) {
    if (!k.empty()) name += k + ".";
  }
  name += key;
  char bytes[64] = "";
  size_t n = 0;
  for (size_t i = end; i < gbk.size() && i < end + 16 && n + 4 < sizeof bytes; i++) {
    n += static_cast<size_t>(
        snprintf(bytes + n, sizeof bytes - n, " %02x", static_cast<unsigned char>(gbk[i])));
  }
  return "; the text of \"" + gbkToUtf8(name) + "\" breaks it (bytes at " + std::to_string(end) +
         ":" + (n > 0 ? bytes : " none, the end") +
         "): a text of the identity with bytes that are no GBK text? Write it KS_GBK(\"...\")";
}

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

std::vector<std::string> ManifestSummary::permissionNames() const {
  std::vector<std::string> out;
  if (doc_.GetKind("data.needapilist") != kJsonObject) return out;
  JsonTextArray names;
  const int32_t n = doc_.GetMemberNames("data.needapilist", &names);
  for (int32_t i = 0; i < n; i++) out.push_back(gbkToUtf8(names[i] ? names[i] : ""));
  return out;
}

}  // namespace devhost

}  // namespace ks

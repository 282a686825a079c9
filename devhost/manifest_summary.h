// The plug-in's manifest as the development host reads it: the text 初始化 answered, parsed
// with the plug-in's own JSON engine into a document the summary owns. Use from one thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/document.h"

namespace ks {

namespace devhost {

// What broke a manifest text (GBK) that is not JSON, for the FAULT line: the manifest key
// whose value the parse position lies in or after (a path: "author", or
// "data.needapilist.NAME.desc" for a permission's reason; UTF-8) and up to 16 bytes from
// the position, in hex: "; the text of \"author\" breaks it (bytes at 36: 61 75 ...): ...".
// Strings are read by GBK characters as the JSON reader reads them. "" when no key precedes
// the position.
std::string describeManifestFault(const std::string& gbk, int32_t position);

class ManifestSummary {
 public:
  // Reads a manifest text (GBK; null is the empty text). False when it is not JSON; the
  // summary is then empty.
  bool read(const char* gbk);
  bool isJson() const { return isJson_; }
  // The parse status and position when it is not JSON.
  int32_t parseStatus() const { return status_; }
  int32_t parsePosition() const { return position_; }

  // The text of the value at path (the JSON engine's path syntax, UTF-8), converted to
  // UTF-8: a string as it is, a number in its written form; nullopt when there is no value.
  std::optional<std::string> valueText(const std::string& pathUtf8) const;
  // The number of the member key; nullopt when it is missing or not a number.
  std::optional<int32_t> address(const char* key) const;
  // The number of permission entries (members of data.needapilist). A name requested twice
  // counts once, as the host's JSON reader keeps one member per name.
  int32_t permissionCount() const;
  // Their names (UTF-8), in the manifest's order.
  std::vector<std::string> permissionNames() const;

 private:
  mutable JsonDocument doc_;
  bool isJson_ = false;
  int32_t status_ = 0;
  int32_t position_ = 0;
};

}  // namespace devhost

}  // namespace ks

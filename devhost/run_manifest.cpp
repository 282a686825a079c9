// The handshake and the manifest check of a run: calls 初始化 with the API table, reads the
// manifest it answers, prints its summary and checks its entry addresses.
#include <cinttypes>
#include <cstdio>

#include "devhost/host_run.h"
#include "devhost/record_line.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

void HostRun::handshake(const Step* step) {
  std::string table = hostTableText();
  std::string key = utf8ToGbk(o_.host.pluginKey);
  InitializeFn* initialize = lib_.exports().initialize;
  const char* m = guarded(exportName(ExportId::kInitialize), step, [&] {
    return o_.initNull ? initialize(nullptr, nullptr) : initialize(table.c_str(), key.c_str());
  });
  checker_.setReply(m == nullptr ? std::nullopt : std::optional<std::string>(gbkToUtf8(m)));
  saveManifest(m);
  if (!manifest_.read(m)) {
    outcomes_.handshakeFailed = true;
    fault("the manifest is not a JSON object (parse status %d at %d)%s\n", manifest_.parseStatus(),
          manifest_.parsePosition(),
          describeManifestFault(m ? m : "", manifest_.parsePosition()).c_str());
  }
  setRequestedPermissions(manifest_.permissionNames());
  checkManifest();
}

// The manifest text in UTF-8 to the --manifest file, when one was named.
void HostRun::saveManifest(const char* m) {
  if (o_.manifestPath.empty()) return;
  std::string utf8 = gbkToUtf8(m ? m : "");
  if (FILE* f = fopen(o_.manifestPath.c_str(), "wb")) {
    fwrite(utf8.data(), 1, utf8.size(), f);
    fclose(f);
  } else {
    print(stderr, "kestrune-host: cannot write %s\n", o_.manifestPath.c_str());
  }
}

// Prints the manifest's texts and entry addresses, each with the export it points to; an
// entry that is missing or points elsewhere is a broken host rule.
void HostRun::checkManifest() {
  for (const char* k : {"appname", "appv", "sdkv", "author", "describe"}) {
    say("manifest: %s=%s\n", k, escapeField(manifest_.valueText(k).value_or("")).c_str());
  }
  for (ExportId id : kManifestEntries) {
    const char* k = exportInfo(id).manifestKey;
    std::optional<int32_t> address = manifest_.address(k);
    if (!address && manifest_.isJson()) fault("the manifest's %s is missing or not a number\n", k);
    const ExportInfo* at = lib_.exportAt(address.value_or(0));
    say("manifest: %s=%" PRId32 "%s%s\n", k, address.value_or(0), at == nullptr ? "" : " ",
        at == nullptr ? "" : exportName(at->id));
    if (address.value_or(0) != 0 && at == nullptr) {
      fault("manifest %s=%" PRId32 " is not an export\n", k, *address);
    }
  }
  std::string names;
  for (const std::string& name : manifest_.permissionNames()) names += " " + name;
  say("manifest: permissions=%d%s\n", manifest_.permissionCount(), names.c_str());
}

// A manifest value as expect-manifest compares it: the permission count, the export at an
// entry address (the number when no export is there), else the value at that path.
std::optional<std::string> HostRun::manifestValue(const std::string& key) {
  if (key == "permissions") return std::to_string(manifest_.permissionCount());
  for (const ExportInfo& e : kExports) {
    if (e.manifest == ManifestEntry::kNone || key != e.manifestKey) continue;
    std::optional<int32_t> address = manifest_.address(e.manifestKey);
    if (!address) return std::nullopt;
    const ExportInfo* at = lib_.exportAt(*address);
    return at == nullptr ? std::to_string(*address) : std::string(exportName(at->id));
  }
  return manifest_.valueText(key);
}

}  // namespace devhost

}  // namespace ks

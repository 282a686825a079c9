// The plug-in's store as a part of the plug-in (base/plugin_parts.h): start keeps the data
// folder, the first pluginStore() after it opens the file, unload closes it. One lock guards the
// folder, the store and the failure kept from the first open.
#include "store/plugin_store.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/plugin_parts.h"
#include "store/store_internal.h"

namespace ks {

namespace {

struct PluginStoreState {
  std::mutex lock;
  bool started = false;
  std::string folder;  // UTF-8; empty when the host gave none
  std::unique_ptr<Store> store;
  std::optional<StoreError> failure;  // the first open's error, answered until the next start
};

// Both live until the process ends and are never destroyed: the library's unload clean-up
// closes the store when the host ends the process without _AppUnload, and it runs after the
// library's static objects are gone.
PluginStoreState& state() {
  static auto* s = new PluginStoreState;
  return *s;
}

std::vector<std::string>& schemaSteps() {
  static auto* steps = new std::vector<std::string>;
  return *steps;
}

void startStore(const char* dataFolderGbk) {
  PluginStoreState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.store.reset();
  s.failure.reset();
  s.folder = dataFolderGbk != nullptr ? toUtf8(dataFolderGbk) : std::string();
  s.started = true;
}

void unloadStore() {
  PluginStoreState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  s.store.reset();
  s.failure.reset();
  s.started = false;
}

const PluginPart kStorePart{&startStore, nullptr, &unloadStore};

// Registered when the plug-in links this object, which it does once it names pluginStore.
const bool kRegistered = registerPluginPart(&kStorePart);

}  // namespace

StoreSchema::StoreSchema(std::initializer_list<Utf8View> steps) {
  for (Utf8View step : steps) schemaSteps().push_back(step.str());
}

StoreResult<Store*> pluginStore() {
  PluginStoreState& s = state();
  std::lock_guard<std::mutex> hold(s.lock);
  (void)kRegistered;
  if (s.store) return s.store.get();
  if (s.failure) return *s.failure;
  if (!s.started) return store_detail::makeError(StoreErrc::kNotStarted, {});
  if (s.folder.empty()) {
    s.failure = store_detail::makeError(StoreErrc::kNoDataFolder, {});
    return *s.failure;
  }
  std::string path = s.folder;
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path += kStoreFileName;
  StoreResult<std::unique_ptr<Store>> opened = Store::open({path, schemaSteps()});
  if (!opened) {
    s.failure = opened.error();
    return *s.failure;
  }
  s.store = std::move(*opened);
  return s.store.get();
}

}  // namespace ks

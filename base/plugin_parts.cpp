#include "base/plugin_parts.h"

#include <atomic>

namespace ks {

namespace {

// Filled from the front, never emptied: an entry once set keeps its part.
std::atomic<const PluginPart*> gParts[kMaxPluginParts];
std::atomic<bool> gInCleanUp{false};

}  // namespace

bool registerPluginPart(const PluginPart* part) {
  for (std::atomic<const PluginPart*>& slot : gParts) {
    const PluginPart* expected = nullptr;
    if (slot.compare_exchange_strong(expected, part)) return true;
    if (expected == part) return true;
  }
  return false;
}

void startPluginParts(const char* dataFolderGbk) {
  for (std::atomic<const PluginPart*>& slot : gParts) {
    const PluginPart* p = slot.load();
    if (p == nullptr) break;
    if (p->start != nullptr) p->start(dataFolderGbk);
  }
}

namespace {

template <class Member>
void runReversed(Member member) {
  for (int i = kMaxPluginParts - 1; i >= 0; i--) {
    const PluginPart* p = gParts[i].load();
    if (p != nullptr && p->*member != nullptr) (p->*member)();
  }
}

}  // namespace

void stopPluginParts() {
  runReversed(&PluginPart::stop);
}

void unloadPluginParts() {
  runReversed(&PluginPart::unload);
}

void unloadPluginPartsInCleanUp() {
  gInCleanUp = true;
  runReversed(&PluginPart::unload);
  gInCleanUp = false;
}

bool endingInCleanUp() {
  return gInCleanUp;
}

}  // namespace ks

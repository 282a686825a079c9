// Nodes made in one heap block with their text or container and room for a member name.
#include "json/engine/node_block.h"

#include <cstring>

#include "json/engine/member_map.h"
#include "json/engine/node_records.h"
#include "json/engine/ptr_list.h"

namespace ks {

NodeBlock newNodeBlock(const JsonNode* owner, int32_t kind, const char16_t* text, int32_t n,
                       int32_t keyUnits) {
  NodeBlock b{nullptr, nullptr};
  if (owner == nullptr || n < 0 || keyUnits < 0 || n > 0x0FFFFFFF || keyUnits > 0x0FFFFFFF)
    return b;
  size_t content = 0;
  if (kind == kJsonArray) {
    content = sizeof(PtrList) + sizeof(void*) * kDefaultListCapacity;
  } else if (kind == kJsonObject) {
    content = mapBlockSize(kDefaultBuckets);
  } else if (n > 0) {
    content = 2 * (static_cast<size_t>(n) + 1);
  }
  size_t keyAt = sizeof(JsonNode) + content;
  if (keyAt % 8 == 0) keyAt += 2;  // never where a block of its own could start
  const size_t size = keyUnits > 0 ? keyAt + 2 * (static_cast<size_t>(keyUnits) + 1) : keyAt;
  auto* node = static_cast<JsonNode*>(zalloc(owner->heap, size));
  if (node == nullptr) return b;
  node->heap = owner->heap;
  node->kind = kind;
  void* at = node + 1;
  if (kind == kJsonArray) {
    node->value.ptr = initList(at, node->heap, 0, kDefaultListCapacity);
  } else if (kind == kJsonObject) {
    node->value.ptr = initMap(at, node->heap, kDefaultBuckets);
  } else if (n > 0) {
    auto* t = static_cast<char16_t*>(at);
    memcpy(t, text, 2 * static_cast<size_t>(n));
    if (kind == kJsonString) {
      node->value.ptr = t;
    } else {
      node->numText = t;
    }
  }
  b.node = node;
  if (keyUnits > 0) b.keyRoom = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(node) + keyAt);
  return b;
}

}  // namespace ks

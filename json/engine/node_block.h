// Engine-internal: a node made in one heap block with its text or container and room for its
// member name, as the parser makes them, so a parsed value costs one allocation. A part inside
// a node's block sits at an address that is not a multiple of 8, where no heap block of its own
// can start (heap blocks are 8-aligned on every platform the plug-in runs on); the engine's
// freeing code leaves such parts to the node. Code outside the engine only ever replaces them
// after clearContent, so it never frees them.
#pragma once

#include <cstdint>

#include "json/engine/node.h"

namespace ks {

inline bool inNodeBlock(const void* p) {
  return (reinterpret_cast<uintptr_t>(p) & 7) != 0;
}
static_assert(sizeof(JsonNode) % 8 == 4, "a node's block parts start off the 8-byte grid");

struct NodeBlock {
  JsonNode* node;     // null when the block cannot be allocated
  char16_t* keyRoom;  // room for keyUnits units and a NUL, or null when none was asked
};

// A node of `kind` from owner->heap: Array and Object with their empty container (defaults),
// String with a copy of n units as its text (n = 0: no text), Null/Bool/Int64/Double with n
// units as numText (the caller sets the value). Parent and key are left to the caller.
NodeBlock newNodeBlock(const JsonNode* owner, int32_t kind, const char16_t* text, int32_t n,
                       int32_t keyUnits);

}  // namespace ks

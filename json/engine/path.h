// Path texts such as a.b[2].c: the segment list a path is parsed into, and the three walks
// from a start node (read, write, existence). A parsed path lives for one operation: made
// from the start node's heap and freed with freePath. No locks (the document classes hold
// theirs around the walk).
//
// Grammar: '.' ends a member name, '[' starts an index (text up to ']' through StrToIntW,
// empty brackets -1), empty names are skipped, a ']' with no '[' before it in the path
// discards the pending name, "\." "\[" "\]" "\\" make the unit an ordinary one, any other
// backslash stays. No blank is trimmed.
#pragma once

#include <cstdint>

#include "base/utf16_bytes.h"
#include "json/engine/node.h"

namespace ks {

// What one step of a path is.
enum SegmentKind : int32_t {
  kSegMember = 1,  // a member name
  kSegIndex = 2,   // an index between brackets
};

// One step of a path. Byte map: [0] segKind | [4] name | [8] index.
struct PathSegment {
  SegmentKind segKind;
  char16_t* name;  // member step: heap copy of the name (at least one unit); null otherwise
  int32_t index;   // index step: the number between the brackets, -1 for []; 0 otherwise
};
static_assert(sizeof(PathSegment) == 12, "PathSegment layout");

// A PtrList of PathSegment* in path order, allocated from heap. Null when the path is empty
// (no bytes, or no unit before its NUL) or when any allocation fails (nothing is kept: a
// shortened path would lead to another node). Free with freePath.
PtrList* parsePath(plat::Handle heap, Utf16ByteView path);
void freePath(PtrList* segments);

// Follows the path without creating anything: members by exact name, indexes into arrays or
// (by insertion order) objects. Null start, a failed step or no memory for the path's steps
// gives null; an empty path gives start itself.
JsonNode* resolveForRead(JsonNode* start, Utf16ByteView path);
// Follows the path creating what is missing: a non-object before a member step becomes an
// empty object, missing members become Null, an index step extends (or makes) an array, and
// a negative index means "one past the end". Null start or a failed allocation (the path's
// own steps included) gives null (what was created stays). An empty path gives start itself.
JsonNode* resolveForWrite(JsonNode* start, Utf16ByteView path);
// The node that resolveForWrite(start, path) would retype first (a node of the other kind
// before a member or index step; its content is then lost), found without changing anything;
// null when the walk would retype nothing. *known is false when the path's steps cannot be
// looked at for lack of memory (the answer is then null but means nothing).
const JsonNode* firstRetypedForWrite(JsonNode* start, Utf16ByteView path, bool* known);
// Whether every step of a read walk finds a node; false for an empty path (no units) or a
// null start. A path of separators alone (".") has no steps and is true.
bool pathExists(JsonNode* start, Utf16ByteView path);

}  // namespace ks

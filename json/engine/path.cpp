#include "json/engine/path.h"

#include "json/engine/member_map.h"
#include "json/engine/ptr_list.h"
#include "json/engine/text.h"

namespace ks {

namespace {

bool appendMember(PtrList* segs, plat::Handle heap, const char16_t* units, int32_t n) {
  auto* s =
      static_cast<PathSegment*>(plat::HeapAlloc(heap, plat::kHeapZeroMemory, sizeof(PathSegment)));
  if (s == nullptr) return false;
  s->segKind = kSegMember;
  s->name = heapCopyUnits(units, n, heap);
  if (s->name == nullptr || listAppend(segs, s) < 0) {
    plat::HeapFree(heap, 0, s->name);
    plat::HeapFree(heap, 0, s);
    return false;
  }
  return true;
}

bool appendIndex(PtrList* segs, plat::Handle heap, int32_t index) {
  auto* s =
      static_cast<PathSegment*>(plat::HeapAlloc(heap, plat::kHeapZeroMemory, sizeof(PathSegment)));
  if (s == nullptr) return false;
  s->segKind = kSegIndex;
  s->index = index;
  if (listAppend(segs, s) < 0) {
    plat::HeapFree(heap, 0, s);
    return false;
  }
  return true;
}

PathSegment* segAt(const PtrList* segs, int32_t i) {
  return static_cast<PathSegment*>(segs->items[i]);
}

// The read walk shared by resolveForRead and pathExists; *found tells whether the path has
// text and every step found a node (a path such as "." has no steps and finds the start).
JsonNode* walkForRead(JsonNode* start, Utf16ByteView path, bool* found) {
  *found = false;
  if (start == nullptr) return nullptr;
  PtrList* segs = parsePath(start->heap, path);
  if (segs == nullptr && textUnits(path) > 0) return nullptr;  // no memory for the steps
  if (segs == nullptr || segs->count == 0) {
    *found = segs != nullptr;
    freePath(segs);
    return start;
  }
  JsonNode* node = start;
  for (int32_t i = 0; i < segs->count && node != nullptr; i++) {
    const PathSegment* s = segAt(segs, i);
    node = s->segKind == kSegMember ? memberNamed(node, s->name) : childAt(node, s->index);
  }
  freePath(segs);
  *found = node != nullptr;
  return node;
}

// The write walk shared by resolveForWrite and firstRetypedForWrite. Without retyped it makes
// what is missing and retypes nodes on the way. With retyped it is a dry run that changes
// nothing: it stops at the first node a step would retype (*retyped gets it) or at the first
// step that would make a node, and answers start (null only when the path's steps cannot be
// made).
JsonNode* walkForWrite(JsonNode* start, Utf16ByteView path, const JsonNode** retyped) {
  if (start == nullptr) return nullptr;
  PtrList* segs = parsePath(start->heap, path);
  if (segs == nullptr) return textUnits(path) > 0 ? nullptr : start;  // no memory, or no path
  JsonNode* node = start;
  for (int32_t i = 0; i < segs->count && node != nullptr; i++) {
    const PathSegment* s = segAt(segs, i);
    const bool member = s->segKind == kSegMember;
    if (retyped != nullptr) {
      if (node->kind != (member ? kJsonObject : kJsonArray)) {
        *retyped = node;
        break;
      }
      node = member ? memberNamed(node, s->name)
                    : childAt(node, s->index < 0 ? childCount(node) : s->index);
      continue;
    }
    if (member) {
      node = getOrAddMember(node, s->name, plat::lstrlenW(s->name));
      continue;
    }
    if (i == 0 && node->kind != kJsonArray && !makeArray(node, 0)) {
      node = nullptr;
      break;
    }
    const int32_t index = s->index < 0 ? childCount(node) : s->index;
    node = getOrExtendItem(node, index);
  }
  freePath(segs);
  return retyped != nullptr ? start : node;
}

}  // namespace

PtrList* parsePath(plat::Handle heap, Utf16ByteView path) {
  const int32_t len = textUnits(path);
  if (len == 0 || heap == nullptr) return nullptr;
  PtrList* segs = listCreate(heap, 0, kDefaultListCapacity);
  if (segs == nullptr) return nullptr;
  // The path with its escaping backslashes removed, built as the cursor advances; positions
  // below (start, open, j) are positions in this text.
  auto* t = static_cast<char16_t*>(plat::HeapAlloc(heap, 0, 2 * static_cast<size_t>(len) + 2));
  if (t == nullptr) {
    listFree(segs);
    return nullptr;
  }
  const auto* src = reinterpret_cast<const char16_t*>(path.bytes);
  int32_t start = 0, open = 0, j = 0;
  bool inBracket = false;
  bool ok = true;
  for (int32_t r = 0; ok; r++, j++) {
    const char16_t ch = r < len ? src[r] : 0;
    if (r >= len) {
      if (j > start) ok = appendMember(segs, heap, t + start, j - start);
      break;
    }
    if (ch == u'\\') {
      const char16_t next = r + 1 < len ? src[r + 1] : 0;
      if (next == u'.' || next == u'[' || next == u']' || next == u'\\') {
        t[j] = next;  // kept as an ordinary unit of the name
        r++;
      } else {
        t[j] = ch;
      }
      continue;
    }
    t[j] = ch;
    if (ch == u'.') {
      if (j > start) ok = appendMember(segs, heap, t + start, j - start);
      start = j + 1;
    } else if (ch == u'[') {
      if (j > start) ok = appendMember(segs, heap, t + start, j - start);
      open = j + 1;
      inBracket = true;
      start = j + 1;
    } else if (ch == u']') {
      if (inBracket) {
        int32_t index = -1;
        if (j > open) {
          t[j] = 0;
          index = plat::StrToIntW(t + open);
          t[j] = ch;
        }
        ok = appendIndex(segs, heap, index);
      }
      start = j + 1;
    }
  }
  plat::HeapFree(heap, 0, t);
  if (!ok) {
    freePath(segs);
    return nullptr;
  }
  return segs;
}

void freePath(PtrList* segments) {
  if (segments == nullptr) return;
  for (int32_t i = 0; i < segments->count; i++) {
    PathSegment* s = segAt(segments, i);
    if (s == nullptr) continue;
    plat::HeapFree(segments->heap, 0, s->name);
    plat::HeapFree(segments->heap, 0, s);
  }
  listFree(segments);
}

JsonNode* resolveForRead(JsonNode* start, Utf16ByteView path) {
  bool found;
  return walkForRead(start, path, &found);
}

bool pathExists(JsonNode* start, Utf16ByteView path) {
  bool found;
  walkForRead(start, path, &found);
  return found;
}

JsonNode* resolveForWrite(JsonNode* start, Utf16ByteView path) {
  return walkForWrite(start, path, nullptr);
}

const JsonNode* firstRetypedForWrite(JsonNode* start, Utf16ByteView path, bool* known) {
  const JsonNode* retyped = nullptr;
  *known = start == nullptr || walkForWrite(start, path, &retyped) != nullptr;
  return retyped;
}

}  // namespace ks

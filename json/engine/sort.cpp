#include "json/engine/sort.h"

#include <utility>

#include "json/engine/walk_stack.h"

namespace ks {

namespace {

struct Range {
  int32_t lo;
  int32_t hi;
};

// One partition step on lo .. hi (lo < hi); returns the pivot's final place.
int32_t partition(void** item, int32_t lo, int32_t hi, JsonCompare cmp, int32_t flag, void* ctx) {
  auto node = [item](int32_t i) { return static_cast<const JsonNode*>(item[i]); };
  const int32_t mid = lo + (hi - lo) / 2;
  if (cmp(node(lo), node(hi), flag, ctx) > 0) std::swap(item[lo], item[hi]);
  if (cmp(node(mid), node(hi), flag, ctx) > 0) std::swap(item[mid], item[hi]);
  if (cmp(node(mid), node(lo), flag, ctx) > 0) std::swap(item[mid], item[lo]);
  void* pivot = item[lo];
  const auto* p = static_cast<const JsonNode*>(pivot);
  int32_t l = lo, r = hi;
  while (l < r) {
    while (l < r && cmp(node(r), p, flag, ctx) >= 0) r--;
    if (l < r) item[l++] = item[r];
    while (l < r && cmp(node(l), p, flag, ctx) <= 0) l++;
    if (l < r) item[r--] = item[l];
  }
  item[l] = pivot;
  return l;
}

// Sorts lo .. hi taking the smaller side first, so the recursion stays within log2(n) calls.
// Used only when the pending-range stack cannot grow.
void sortBounded(void** item, int32_t lo, int32_t hi, JsonCompare cmp, int32_t flag, void* ctx) {
  while (lo < hi) {
    const int32_t l = partition(item, lo, hi, cmp, flag, ctx);
    if (l - lo < hi - l) {
      sortBounded(item, lo, l - 1, cmp, flag, ctx);
      lo = l + 1;
    } else {
      sortBounded(item, l + 1, hi, cmp, flag, ctx);
      hi = l - 1;
    }
  }
}

}  // namespace

int32_t keyAscending(const JsonNode* a, const JsonNode* b, int32_t flag, void*) {
  return flag != 0 ? plat::lstrcmpiW(a->key, b->key) : plat::lstrcmpW(a->key, b->key);
}

int32_t keyDescending(const JsonNode* a, const JsonNode* b, int32_t flag, void*) {
  return flag != 0 ? plat::lstrcmpiW(b->key, a->key) : plat::lstrcmpW(b->key, a->key);
}

void sortList(PtrList* list, JsonCompare compare, int32_t flag, void* ctx) {
  if (list == nullptr || compare == nullptr || list->count < 2) return;
  void** item = list->items;
  // The left part is sorted before the right one, as a recursive quicksort does, with the
  // right parts waiting on an explicit stack, so every comparison comes in the same order
  // and no input can exhaust the call stack.
  WalkStack<Range, 64> pending(list->heap);
  Range cur{0, list->count - 1};
  for (;;) {
    if (cur.lo < cur.hi) {
      const int32_t l = partition(item, cur.lo, cur.hi, compare, flag, ctx);
      const Range right{l + 1, cur.hi};
      if (right.lo < right.hi && !pending.push(right)) {
        sortBounded(item, right.lo, right.hi, compare, flag, ctx);
      }
      cur = {cur.lo, l - 1};
      continue;
    }
    if (pending.empty()) return;
    cur = pending.top();
    pending.pop();
  }
}

bool sortByKey(JsonNode* node, bool descending, bool ignoreCase) {
  if (node == nullptr || node->kind != kJsonObject || node->map() == nullptr ||
      node->map()->order == nullptr)
    return false;
  sortList(node->map()->order, descending ? keyDescending : keyAscending, ignoreCase ? 1 : 0);
  return true;
}

void sortWith(JsonNode* node, JsonCompare compare, int32_t flag, void* ctx) {
  if (node == nullptr || compare == nullptr || node->value.ptr == nullptr) return;
  if (node->kind == kJsonObject) {
    sortList(node->map()->order, compare, flag, ctx);
  } else if (node->kind == kJsonArray) {
    sortList(node->list(), compare, flag, ctx);
  }
}

}  // namespace ks

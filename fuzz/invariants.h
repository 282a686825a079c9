// Checks the fuzzers assert on every tree: the member-map and list invariants, parents and
// kinds. A broken invariant aborts, which libFuzzer reports with the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/text.h"
#include "fuzz/fuzz_check.h"
#include "json/engine/member_map.h"
#include "json/engine/node.h"
#include "json/engine/ptr_list.h"
#include "json/engine/serializer.h"
#include "json/engine/text.h"

namespace ks {

inline void checkTree(const JsonNode* n, int depth = 0) {
  FUZZ_CHECK(n->kind >= kJsonNull && n->kind <= kJsonObject);
  FUZZ_CHECK(depth < 100000);
  if (n->kind == kJsonArray && n->list() != nullptr) {
    const PtrList* l = n->list();
    FUZZ_CHECK(l->count >= 0 && l->count <= l->capacity);
    for (int32_t i = l->count; i < l->capacity; i++) FUZZ_CHECK(l->items[i] == nullptr);
    for (int32_t i = 0; i < l->count; i++) {
      const JsonNode* c = nodeAt(l, i);
      FUZZ_CHECK(c != nullptr && c->parent == n);
      checkTree(c, depth + 1);
    }
  }
  if (n->kind == kJsonObject && n->map() != nullptr) {
    const MemberMap* m = n->map();
    FUZZ_CHECK(m->order != nullptr && m->count == m->order->count);
    FUZZ_CHECK(m->threshold ==
               static_cast<int32_t>(static_cast<float>(m->bucketCount) * m->loadFactor));
    std::unordered_set<const JsonNode*> chained;
    for (int32_t b = 0; b < m->bucketCount; b++) {
      for (const JsonNode* c = m->buckets[b]; c != nullptr; c = c->nextInBucket) {
        FUZZ_CHECK(bucketOf(c->keyHash, m->bucketCount) == b);
        FUZZ_CHECK(chained.insert(c).second);
      }
    }
    FUZZ_CHECK(static_cast<int32_t>(chained.size()) == m->count);
    std::unordered_set<const JsonNode*> ordered;
    for (int32_t i = 0; i < m->order->count; i++) {
      const JsonNode* c = nodeAt(m->order, i);
      FUZZ_CHECK(chained.count(c) == 1 && ordered.insert(c).second);
      FUZZ_CHECK(c->parent == n);
      FUZZ_CHECK(c->keyHash == keyHash31(c->key, plat::lstrlenW(c->key)));
      // Names are unique under the lookup: each member is found by its own name.
      FUZZ_CHECK(findMember(m, c->key != nullptr ? c->key : u"") == c);
      checkTree(c, depth + 1);
    }
  }
}

// Whether every number text is free of units <= 32 and every member name is non-empty: the
// trees whose written text must read back and write the same once normalised.
inline bool cleanTree(const JsonNode* n) {
  if ((n->kind == kJsonDouble || n->kind == kJsonInt64) && n->numText != nullptr) {
    for (const char16_t* p = n->numText; *p; p++)
      if (*p <= 32) return false;
  }
  if (n->parent != nullptr && n->parent->kind == kJsonObject && plat::lstrlenW(n->key) == 0)
    return false;
  for (int32_t i = 0; i < childCount(n); i++)
    if (!cleanTree(childAt(n, i))) return false;
  return true;
}

// n units as code page 936 by the platform's own conversion, up to the first NUL.
inline std::string platformGbk(const char16_t* units, int n) {
  std::vector<char> platform(2 * static_cast<size_t>(n) + 1, 0);
  if (n > 0) {
    FUZZ_CHECK(plat::WideCharToMultiByte(plat::kCodePageGbk, 0, units, n, platform.data(), 2 * n,
                                         nullptr, nullptr) > 0);
  }
  return platform.data();
}

// The code page 936 text of every layout is the platform's conversion of the UTF-16 text.
inline void checkGbkWrite(const JsonNode* root) {
  for (int layout = 0; layout < 4; layout++) {
    const bool pretty = layout & 1, escape = layout & 2;
    Utf16ByteString u = toJsonUtf16(root, pretty, escape, 0);
    char* gbk = toJsonText(root, pretty, escape, layout);
    FUZZ_CHECK(gbk != nullptr);
    FUZZ_CHECK(strcmp(gbk, platformGbk(u.units(), u.length()).c_str()) == 0);
    textFree(gbk);
  }
}

}  // namespace ks

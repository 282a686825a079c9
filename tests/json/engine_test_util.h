// Helpers for the engine tests: trees owned by a guard, parsing and writing with std::u16string.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "json/engine/json_heap.h"
#include "json/engine/node.h"
#include "json/engine/parser.h"
#include "json/engine/serializer.h"
#include "json/engine/text.h"

namespace ks {

inline Utf16ByteView view(const std::u16string& s) {
  return Utf16ByteView(s.c_str(), static_cast<int32_t>(2 * s.size() + 2));
}

// A root from JsonHeap, freed at the end of the scope.
class Tree {
 public:
  Tree() : root_(newRoot()) {}
  ~Tree() { freeNode(root_); }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  JsonNode* get() const { return root_; }
  JsonNode* operator->() const { return root_; }

 private:
  JsonNode* root_;
};

inline int32_t parse(JsonNode* target, const std::u16string& text, uint32_t options = 1,
                     int32_t* errorPos = nullptr) {
  return parseInto(target, view(text), options, errorPos);
}

inline std::u16string write(const JsonNode* node, bool pretty = false, bool escape = true) {
  Utf16ByteString s = toJsonUtf16(node, pretty, escape, 0);
  return std::u16string(s.units(), s.length());
}

inline std::u16string textOf(const char16_t* t) {
  return t ? std::u16string(t) : std::u16string();
}

// Readable form of a UTF-16 text for failure messages (non-ASCII as \uXXXX).
inline std::string ascii(const std::u16string& s) {
  std::string r;
  for (char16_t c : s) {
    if (c >= 32 && c < 127) {
      r += static_cast<char>(c);
    } else {
      char b[8];
      snprintf(b, sizeof b, "\\u%04X", c);
      r += b;
    }
  }
  return r;
}

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { createJsonHeap(); }
};

}  // namespace ks

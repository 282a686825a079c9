// Small helpers for the document class tests: owned results as std::string / std::u16string,
// and a document loaded from a JSON text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "json/document.h"
#include "json/engine/json_heap.h"

namespace ks {

// Takes over a code page 936 result text.
inline std::string take(char* t) {
  std::string s(t ? t : "");
  textFree(t);
  return s;
}
inline std::u16string units(const Utf16ByteString& s) {
  return std::u16string(s.units() ? s.units() : u"", s.length());
}
inline Utf16ByteView u16(const char16_t* s) {
  return Utf16ByteView::ofText(s);
}

// Compact JSON of the whole tree (or of path).
inline std::string json(JsonNodeRef& o, const char* path = nullptr) {
  return take(o.GetJson(path));
}

class DocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { createJsonHeap(); }
  // Loads text into doc; fails the test when it does not parse.
  void load(const char* text) {
    int32_t status = 99;
    ASSERT_TRUE(doc.LoadText(text, {}, &status)) << text << " status " << status;
  }
  std::string json(const char* path = nullptr) { return ks::json(doc, path); }
  JsonDocument doc;
};

}  // namespace ks

// Conformance: every file of the JSON parsing test suite runs through the parser (read as
// UTF-8, widened to UTF-16). Files that must be accepted parse with ParseOk into the tree
// nlohmann::ordered_json builds, unless one of the engine's own reading rules says otherwise
// (listed below with the rule). Files that must be rejected may be accepted: the parser is
// lenient. Every accepted file of the first kind is written and read back.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine_test_util.h"

namespace ks {

namespace {

using Peer = nlohmann::ordered_json;

// Files to accept that a reading rule of the engine rejects, with the rule.
const std::map<std::string, const char*> kRuleRejections = {
    {"y_object_empty_key.json", "an empty member name counts as no name (-4)"},
};
// Accepted files whose tree differs from the peer's because of a reading rule of the engine.
const std::map<std::string, const char*> kRuleDifferences = {
    {"y_object_escaped_null_in_key.json", "\\u0000 is removed from the text"},
    {"y_string_null_escape.json", "\\u0000 is removed from the text"},
    {"y_string_allowed_escapes.json", "\\n after any unit but CR reads as CR LF"},
};

std::u16string utf8To16(const std::string& s) {
  std::u16string r;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
      cp = c, extra = 0;
    } else if (c >= 0xF0) {
      cp = c & 7, extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 15, extra = 2;
    } else {
      cp = c & 31, extra = 1;
    }
    i++;
    for (int k = 0; k < extra && i < s.size(); k++, i++) cp = cp << 6 | (s[i] & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r += static_cast<char16_t>(0xD800 + (cp >> 10));
      r += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<char16_t>(cp);
    }
  }
  return r;
}

// Empty when node holds the same value as j, else where they differ.
std::string difference(const JsonNode* n, const Peer& j, const std::string& at) {
  auto differ = [&](const char* what) { return at + ": " + what; };
  switch (j.type()) {
    case Peer::value_t::null:
      return n->kind == kJsonNull ? "" : differ("not null");
    case Peer::value_t::boolean:
      return n->kind == kJsonBool && truthOf(n) == j.get<bool>() ? "" : differ("boolean");
    case Peer::value_t::number_integer:
      return n->kind == kJsonInt64 && n->asInt64() == j.get<int64_t>() ? "" : differ("integer");
    case Peer::value_t::number_unsigned:
      return n->kind == kJsonInt64 && static_cast<uint64_t>(n->asInt64()) == j.get<uint64_t>()
                 ? ""
                 : differ("unsigned integer");
    case Peer::value_t::number_float:
      return n->kind == kJsonDouble && n->asDouble() == j.get<double>() ? "" : differ("double");
    case Peer::value_t::string:
      return n->kind == kJsonString && textOf(n->text()) == utf8To16(j.get<std::string>())
                 ? ""
                 : differ("string");
    case Peer::value_t::array: {
      if (n->kind != kJsonArray) return differ("not an array");
      if (childCount(n) != static_cast<int32_t>(j.size())) return differ("item count");
      for (int32_t i = 0; i < childCount(n); i++) {
        std::string d = difference(childAt(n, i), j[static_cast<size_t>(i)],
                                   at + "[" + std::to_string(i) + "]");
        if (!d.empty()) return d;
      }
      return "";
    }
    case Peer::value_t::object: {
      if (n->kind != kJsonObject) return differ("not an object");
      if (childCount(n) != static_cast<int32_t>(j.size())) return differ("member count");
      int32_t i = 0;
      for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        const JsonNode* m = childAt(n, i);
        if (textOf(m->key) != utf8To16(it.key())) return differ("member name or order");
        std::string d = difference(m, it.value(), at + "." + it.key());
        if (!d.empty()) return d;
      }
      return "";
    }
    default:
      return differ("peer kind");
  }
}

TEST_F(EngineTest, JsonTestSuite) {
  namespace fs = std::filesystem;
  const fs::path dir(KS_JSONTESTSUITE_DIR);
  std::error_code ec;
  ASSERT_TRUE(fs::is_directory(dir, ec)) << "the test suite's files belong at " << dir;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir, ec)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int yEqual = 0, yTotal = 0, nAccepted = 0, nTotal = 0, iAccepted = 0, iTotal = 0;
  std::vector<std::string> ruleDiffs;
  for (const fs::path& f : files) {
    const std::string name = f.filename().string();
    std::ifstream in(f, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text(bytes.size() + 1, u'\0');
    const int units = bytes.empty()
                          ? 0
                          : plat::MultiByteToWideChar(plat::kCodePageUtf8, 0, bytes.data(),
                                                      static_cast<int>(bytes.size()), text.data(),
                                                      static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(units));
    Tree t;
    int32_t pos = 0;
    const int32_t status = parse(t.get(), text, 1, &pos);
    if (status == ParseOk && name[0] == 'y') {
      // Written and read back, the text is stable once a lone LF has become CR LF.
      const std::u16string once = write(t.get());
      Tree back, again;
      ASSERT_EQ(parse(back.get(), once), ParseOk) << name;
      const std::u16string twice = write(back.get());
      ASSERT_EQ(parse(again.get(), twice), ParseOk) << name;
      EXPECT_EQ(write(again.get()), twice) << name;
    }
    switch (name[0]) {
      case 'y': {
        yTotal++;
        if (kRuleRejections.count(name)) {
          EXPECT_NE(status, ParseOk) << name << " is now accepted";
          ruleDiffs.push_back(name + " rejected (" + kRuleRejections.at(name) + ")");
          break;
        }
        EXPECT_EQ(status, ParseOk) << name << " at " << pos;
        if (status != ParseOk) break;
        const Peer peer = Peer::parse(bytes, nullptr, false);
        ASSERT_FALSE(peer.is_discarded()) << name;
        const std::string d = difference(t.get(), peer, "$");
        auto known = kRuleDifferences.find(name);
        if (d.empty()) {
          yEqual++;
          EXPECT_TRUE(known == kRuleDifferences.end()) << name << " now equals the peer's tree";
        } else if (known != kRuleDifferences.end()) {
          ruleDiffs.push_back(name + " differs (" + known->second + ")");
        } else {
          ADD_FAILURE() << name << " differs from the peer's tree at " << d;
        }
        break;
      }
      case 'n':
        nTotal++;
        nAccepted += status == ParseOk;
        break;
      default:
        iTotal++;
        iAccepted += status == ParseOk;
        break;
    }
  }
  printf(
      "JSON test suite: y accepted and equal %d/%d (%zu by rule), n accepted %d/%d, "
      "i accepted %d/%d\n",
      yEqual, yTotal, ruleDiffs.size(), nAccepted, nTotal, iAccepted, iTotal);
  for (const std::string& r : ruleDiffs) printf("  by rule: %s\n", r.c_str());
  EXPECT_EQ(yTotal + nTotal + iTotal, static_cast<int>(files.size()));
  // The whole suite: a lost file would quietly drop its case.
  EXPECT_EQ(yTotal, 95);
  EXPECT_EQ(nTotal, 188);
  EXPECT_EQ(iTotal, 35);
}

}  // namespace

}  // namespace ks

// The engine's one-pass code page 936 roads against the platform's own: a code page 936 text
// read with gbkToUtf16 must give the units MultiByteToWideChar(936) gives, and so the same tree;
// the code page 936 result of the writer must be the bytes WideCharToMultiByte(936) makes of the
// UTF-16 result; and the UTF-16 result must be what a plain unit-by-unit writer makes. Inputs:
// the three benchmark inputs, every file of the JSON parsing test suite, and made texts (deep
// nesting, every escape, every double-byte code, every UTF-16 unit, unpaired surrogates).
#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench/bench_inputs.h"
#include "engine_test_util.h"
#include "json/engine/member_map.h"
#include "suite_package.h"

#ifndef KS_JSON_SUITE_PACKAGE
#define KS_JSON_SUITE_PACKAGE ""
#endif
#ifndef KS_BENCH_DATA_DIR
#define KS_BENCH_DATA_DIR ""
#endif

namespace ks {

namespace {

// The platform's conversion of a code page 936 text (through its NUL): the units before the NUL.
std::u16string platformWiden(const std::string& gbk) {
  const char* text = gbk.c_str();
  const int len = static_cast<int>(strlen(text)) + 1;
  std::u16string u(static_cast<size_t>(len), u'\0');
  const int n = plat::MultiByteToWideChar(plat::kCodePageGbk, 0, text, len, u.data(), len);
  u.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return u;
}

std::string platformNarrow(const std::u16string& u) {
  if (u.empty()) return std::string();
  std::string s(2 * u.size(), '\0');
  const int n =
      plat::WideCharToMultiByte(plat::kCodePageGbk, 0, u.data(), static_cast<int>(u.size()),
                                s.data(), static_cast<int>(s.size()), nullptr, nullptr);
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}

std::u16string utf8ToUtf16(const std::string& s) {
  if (s.empty()) return std::u16string();
  std::u16string u(s.size(), u'\0');
  const int n =
      plat::MultiByteToWideChar(plat::kCodePageUtf8, 0, s.data(), static_cast<int>(s.size()),
                                u.data(), static_cast<int>(u.size()));
  u.resize(static_cast<size_t>(n));
  return u;
}

void appendUnits(std::u16string& out, const char16_t* t) {
  if (t != nullptr) out += t;
  out += u'|';
}

// Every record field that a reader can see, in tree order, without recursion: kind, name and its
// hash, the value slot (or the text), numText and the number of children.
std::u16string dumpTree(const JsonNode* root) {
  std::u16string out;
  std::vector<const JsonNode*> stack{root};
  while (!stack.empty()) {
    const JsonNode* n = stack.back();
    stack.pop_back();
    out += static_cast<char16_t>(u'0' + n->kind);
    appendUnits(out, n->key);
    out += static_cast<char16_t>(n->keyHash & 0xFFFF);
    out += static_cast<char16_t>(static_cast<uint32_t>(n->keyHash) >> 16);
    if (n->kind == kJsonString) {
      appendUnits(out, n->text());
    } else if (n->kind != kJsonArray && n->kind != kJsonObject) {
      for (uint32_t h : n->value.halves)
        out += static_cast<char16_t>(h), out += static_cast<char16_t>(h >> 16);
    }
    appendUnits(out, n->numText);
    const int32_t count = childCount(n);
    out += static_cast<char16_t>(count), out += static_cast<char16_t>(count >> 16);
    for (int32_t i = count - 1; i >= 0; i--) stack.push_back(childAt(n, i));
  }
  return out;
}

// A plain writer: every unit looked at on its own, recursion for nesting.
void escapeInto(std::u16string& out, const char16_t* t, bool name) {
  for (; t != nullptr && *t; t++) {
    const char16_t u = *t;
    const char16_t* e = nullptr;
    switch (u) {
      case 8:
        e = u"\\b";
        break;
      case 9:
        e = u"\\t";
        break;
      case 10:
        e = u"\\n";
        break;
      case 12:
        e = u"\\f";
        break;
      case 13:
        e = u"\\r";
        break;
      case u'"':
        e = u"\\\"";
        break;
      case u'\\':
        e = u"\\\\";
        break;
      case u'/':
        e = name ? u"\\/" : nullptr;
        break;
      default:
        break;
    }
    if (e != nullptr) {
      out += e;
    } else {
      out += u;
    }
  }
}

void referenceWrite(std::u16string& out, const JsonNode* n, bool pretty, bool escape,
                    int32_t depth) {
  switch (n->kind) {
    case kJsonNull:
      out += u"null";
      break;
    case kJsonBool:
      out += truthOf(n) ? u"true" : u"false";
      break;
    case kJsonDouble:
    case kJsonInt64:
      if (n->numText != nullptr) out += n->numText;
      break;
    case kJsonString:
      out += u'"';
      if (escape) {
        escapeInto(out, n->text(), false);
      } else if (n->text() != nullptr) {
        out += n->text();
      }
      out += u'"';
      break;
    case kJsonArray:
      out += u'[';
      for (int32_t i = 0; i < childCount(n); i++) {
        if (i > 0) out += u',';
        referenceWrite(out, childAt(n, i), pretty, escape, depth + 1);
      }
      out += u']';
      break;
    case kJsonObject:
      out += pretty ? u"{\r\n" : u"{";
      for (int32_t i = 0; i < childCount(n); i++) {
        const JsonNode* m = childAt(n, i);
        if (pretty) out.append(static_cast<size_t>(depth + 1), u'\t');
        out += u'"';
        if (escape) {
          escapeInto(out, m->key, true);
        } else if (m->key != nullptr) {
          out += m->key;
        }
        out += u"\":";
        referenceWrite(out, m, pretty, escape, depth + 1);
        if (i + 1 < childCount(n)) out += u',';
        if (pretty) out += u"\r\n";
      }
      if (pretty) out.append(static_cast<size_t>(depth), u'\t');
      out += u'}';
      break;
    default:
      break;
  }
}

int32_t depthOf(const JsonNode* root) {
  int32_t d = 0;
  for (const JsonNode* n = root; childCount(n) > 0; n = childAt(n, childCount(n) - 1)) d++;
  return d;
}

// Every layout: the code page 936 result is the platform's conversion of the UTF-16 result, which
// is the plain writer's text (for trees shallow enough to recurse into).
void checkWrite(const JsonNode* tree, const std::string& what) {
  const bool shallow = depthOf(tree) < 2000;
  for (const bool pretty : {false, true}) {
    for (const bool escape : {true, false}) {
      const std::string how =
          what + (pretty ? " pretty" : " compact") + (escape ? "" : " unescaped");
      const std::u16string u16 = write(tree, pretty, escape);
      if (shallow) {
        std::u16string ref;
        referenceWrite(ref, tree, pretty, escape, 0);
        ASSERT_TRUE(u16 == ref) << how << ": UTF-16 text differs from the plain writer's";
      }
      // From the default buffer, and from one that grows in the middle of nearly every item.
      const std::string platform = platformNarrow(u16);
      for (const int32_t initial : {0, 1}) {
        HeapText gbk(toJsonText(tree, pretty, escape, initial));
        ASSERT_TRUE(std::string(gbk.get()) == platform)
            << how << " from " << initial
            << ": code page 936 text differs from the platform's conversion";
      }
    }
  }
}

// The code page 936 text read both ways gives the same units, status, position and tree.
void checkRead(const std::string& gbk, const std::string& what, bool alsoWrite = true) {
  Utf16ByteString mine = gbkToUtf16(gbk.c_str());
  const std::u16string platform = platformWiden(gbk);
  ASSERT_EQ(mine.size(), static_cast<int32_t>(2 * platform.size() + 2)) << what;
  ASSERT_TRUE(std::u16string(mine.units(), platform.size()) == platform) << what;
  ASSERT_EQ(mine.units()[platform.size()], 0) << what;
  Tree a, b;
  int32_t posA = 0, posB = 0;
  const int32_t stA = parseInto(a.get(), mine.view(), kParseDecodeUnicode, &posA);
  const int32_t stB = parse(b.get(), platform, kParseDecodeUnicode, &posB);
  ASSERT_EQ(stA, stB) << what;
  ASSERT_EQ(posA, posB) << what;
  ASSERT_TRUE(dumpTree(a.get()) == dumpTree(b.get())) << what;
  if (alsoWrite) checkWrite(a.get(), what);
}

std::string bytesOf(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST_F(EngineTest, DifferentialBenchInputs) {
  for (const char* name : ks::bench::kInputNames) {
    bool generated = false;
    const std::string utf8 = ks::bench::input(KS_BENCH_DATA_DIR, name, &generated);
    printf("%s: %s\n", name,
           generated ? "made here (no benchmark data folder)" : KS_BENCH_DATA_DIR);
    const std::u16string u16 = utf8ToUtf16(utf8);
    checkRead(platformNarrow(u16), std::string(name) + (generated ? " (made)" : ""));
    Tree t;
    ASSERT_EQ(parse(t.get(), u16), kParseOk) << name;
    checkWrite(t.get(), name);
  }
}

TEST_F(EngineTest, DifferentialTestSuiteFiles) {
  std::vector<suite::File> files;
  std::string error;
  ASSERT_TRUE(suite::readPackage(KS_JSON_SUITE_PACKAGE, &files, &error)) << error;
  EXPECT_EQ(files.size(), 318u);
  int notUsed = 0;
  for (const suite::File& f : files) {
    if (suite::kUnrecoverable.count(f.name) != 0) {
      notUsed++;
      continue;
    }
    // The file's bytes taken as a code page 936 text (whatever they are) ...
    checkRead(f.bytes, f.name + " as code page 936");
    // ... and its UTF-8 read as UTF-16, written both ways.
    Tree t;
    if (parse(t.get(), utf8ToUtf16(f.bytes)) == kParseOk) checkWrite(t.get(), f.name);
  }
  printf("test suite: %d inputs, %d not used (bytes not kept by the package)\n",
         static_cast<int>(files.size()) - notUsed, notUsed);
}

TEST_F(EngineTest, DifferentialEveryDoubleByteCode) {
  // Every lead and trail byte pair, valid or not, in a string value and as a name, between ASCII
  // runs of every length around the sixteen-byte steps.
  std::string valid = "[\"", names = "{";
  std::vector<std::string> odd;
  int run = 0;
  for (int lead = 0x81; lead <= 0xFE; lead++) {
    for (int trail = 0x01; trail <= 0xFF; trail++) {
      const std::string pair = bytesOf({lead, trail});
      if (trail >= 0x40 && trail != 0x7F && trail != 0xFF) {
        valid += pair + std::string(static_cast<size_t>(run++ % 19), 'a');
        if (trail % 7 == 0) names += "\"" + pair + "\":" + std::to_string(trail) + ",";
      } else if (trail % 5 == lead % 5 || trail == 0x7F || trail == 0xFF || trail == '"') {
        odd.push_back("[\"x" + pair + "y\"]");
      }
    }
    odd.push_back("[\"" + bytesOf({lead}));  // a lead byte at the end of the text
  }
  valid += bytesOf({0x80}) + "b" + bytesOf({0xFF}) + "\"]";
  names += "\"end\":0}";
  checkRead(valid, "every valid pair");
  checkRead(names, "pairs in names");
  for (const std::string& t : odd) checkRead(t, "invalid pair " + std::to_string(t.size()), false);
  // Bytes at random, the way the fuzzer feeds them, in texts of every small length.
  ks::bench::Lcg r(7);
  for (int i = 0; i < 3000; i++) {
    std::string t;
    for (int k = 0, n = 1 + i % 70; k < n; k++) {
      const uint32_t pick = r.below(4);
      t += static_cast<char>(pick == 0   ? 0x81 + r.below(126)
                             : pick == 1 ? 0x20 + r.below(95)
                                         : 1 + r.below(255));
    }
    checkRead(t, "random bytes " + std::to_string(i), false);
  }
}

TEST_F(EngineTest, DifferentialEveryUnitAndEscape) {
  Tree t;
  // Every UTF-16 unit but NUL, lone surrogates included, in pieces of varying length, as string
  // values and as member names.
  std::u16string all;
  for (uint32_t u = 1; u <= 0xFFFF; u++) all += static_cast<char16_t>(u);
  JsonNode* values = newArray(t.get());
  putMember(t.get(), u"values", 6, values);
  ks::bench::Lcg r(11);
  for (size_t at = 0; at < all.size();) {
    const size_t n = std::min<size_t>(1 + r.below(40), all.size() - at);
    appendChild(values, newString(t.get(), all.data() + at, static_cast<int32_t>(n)));
    const std::u16string name =
        all.substr(at, std::min<size_t>(n, 9)) + u"#" + std::u16string(1, u'a' + at % 26);
    putMember(t.get(), name.c_str(), static_cast<int32_t>(name.size()),
              newInt64(t.get(), static_cast<int64_t>(at)));
    at += n;
  }
  // Each unit that may need an escape (and '/', and a CJK unit, and surrogates) at every position
  // of texts of 1 to 34 units, so that it falls in and around each eight-unit step.
  const std::u16string special = u"\b\t\n\f\r\"\\/\x01\x1F\x7F\x80\x4E2D\xD800\xDC00\xFFFF";
  JsonNode* placed = newObject(t.get());
  putMember(t.get(), u"placed", 6, placed);
  for (char16_t s : special) {
    for (int32_t len = 1; len <= 34; len++) {
      for (int32_t at = 0; at < len; at++) {
        std::u16string text(static_cast<size_t>(len), u'x');
        text[static_cast<size_t>(at)] = s;
        if (at + 1 < len && s == 0xD800) text[static_cast<size_t>(at + 1)] = 0xDC01;  // a pair
        const std::u16string name = text + u"=" + std::u16string(1, s) +
                                    static_cast<char16_t>(u'A' + len) +
                                    static_cast<char16_t>(u'A' + at);
        putMember(placed, name.c_str(), static_cast<int32_t>(name.size()),
                  newString(t.get(), text.data(), len));
      }
    }
  }
  // Unpaired and paired surrogates next to each other and at the ends of texts; number texts
  // given by hand.
  const std::u16string surrogates[] = {u"\xD800",
                                       u"\xDC00",
                                       u"a\xD83D",
                                       u"\xDE00z",
                                       u"\xD83D\xDE00",
                                       u"\xDE00\xD83D",
                                       u"\xD83D\xD83D\xDE00",
                                       u"\xDBFF\xDFFF\xDC00"};
  for (const std::u16string& s : surrogates) {
    appendChild(values, newString(t.get(), s.data(), static_cast<int32_t>(s.size())));
  }
  appendChild(values, newDouble(t.get(), 1.5, Utf16ByteView::ofText(u"1.50\x4E2D")));
  checkWrite(t.get(), "every unit and escape");

  // The same texts parsed back from their code page 936 form.
  HeapText gbk(toJsonText(t.get(), false, true, 0));
  checkRead(gbk.get(), "every unit written and read back");
}

TEST_F(EngineTest, DifferentialDeepNesting) {
  std::u16string mixed, arrays;
  for (int i = 0; i < 1500; i++) mixed += i % 2 ? u"{\"k\\/\x4E2D\":" : u"[1,\"\\t\",";
  mixed += u"null";
  for (int i = 1499; i >= 0; i--) mixed += i % 2 ? u"}" : u"]";
  arrays = std::u16string(100000, u'[') + u"\"\x4E2D\"" + std::u16string(100000, u']');
  for (const std::u16string* text : {&mixed, &arrays}) {
    checkRead(platformNarrow(*text), "deep nesting " + std::to_string(text->size()));
  }
}

}  // namespace

}  // namespace ks

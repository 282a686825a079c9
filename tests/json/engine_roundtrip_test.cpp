// Round trip: for generated trees, the written text parses back into a tree that writes the
// same text, in both layouts; a deep copy writes it too.
#include <cmath>
#include <random>
#include <string>

#include "engine_test_util.h"
#include "json/engine/member_map.h"

namespace ks {

namespace {

// Units a generated text is made of. A lone LF is left out: the engine reads \n after any
// unit but CR as CR LF, so only CR LF pairs come back as they were written.
const char16_t kPool[] = u"abcXYZ 09'/\\\"\t\b\f\x01\x7F{}[],:.\x4E2D\x00E9\xD83D\xDE00\xFFFF";

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  std::u16string text(int maxLen, bool nonEmpty) {
    std::u16string s;
    int n = pick(maxLen + 1);
    if (nonEmpty && n == 0) n = 1;
    for (int i = 0; i < n; i++) {
      if (pick(12) == 0) {
        s += u"\r\n";
      } else {
        s += kPool[pick(sizeof kPool / sizeof kPool[0] - 1)];
      }
    }
    return s;
  }

  // A value; the top one is always a container (a bare string holding a bracket would open
  // a container when read back).
  JsonNode* value(const JsonNode* owner, int depth, bool top = false) {
    const int kind = top ? 6 + pick(3) : pick(depth > 0 ? 9 : 6);
    switch (kind) {
      case 0:
        return newNull(owner);
      case 1:
        return newBool(owner, pick(2));
      case 2: {
        const int64_t v = pick(4) == 0 ? INT64_MIN : static_cast<int64_t>(rng_()) << pick(40);
        return newInt64(owner, pick(2) || v == INT64_MIN ? v : -v);
      }
      case 3: {
        double d = std::ldexp(static_cast<double>(rng_()) / 4294967296.0, pick(2000) - 1000);
        if (pick(5) == 0) d = pick(2) ? -0.0 : static_cast<double>(pick(100));
        return newDouble(owner, pick(2) ? d : -d);
      }
      case 4:
      case 5: {
        std::u16string s = text(12, false);
        return newString(owner, s.c_str(), static_cast<int32_t>(s.size()));
      }
      case 6:
      case 7: {
        JsonNode* o = newObject(owner);
        for (int i = pick(7); i > 0; i--) {
          std::u16string name = text(6, true);
          putMember(o, name.c_str(), static_cast<int32_t>(name.size()), value(o, depth - 1));
        }
        return o;
      }
      default: {
        JsonNode* a = newArray(owner);
        for (int i = pick(7); i > 0; i--) appendChild(a, value(a, depth - 1));
        return a;
      }
    }
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::mt19937 rng_;
};

TEST_F(EngineTest, WrittenTreesParseBackToTheSameText) {
  for (uint32_t seed = 1; seed <= 300; seed++) {
    Generator g(seed);
    Tree owner;
    JsonNode* tree = g.value(owner.get(), 5, true);
    ASSERT_NE(tree, nullptr);
    for (bool pretty : {false, true}) {
      const std::u16string first = write(tree, pretty);
      Tree back;
      int32_t pos = 0;
      ASSERT_EQ(parse(back.get(), first, 1, &pos), kParseOk)
          << "seed " << seed << " at " << pos << ": " << ascii(first);
      EXPECT_EQ(ascii(write(back.get(), pretty)), ascii(first)) << "seed " << seed;
    }
    JsonNode* copy = deepCopy(tree);
    EXPECT_EQ(ascii(write(copy)), ascii(write(tree))) << "seed " << seed;
    freeNode(copy);
    freeNode(tree);
  }
}

}  // namespace

}  // namespace ks

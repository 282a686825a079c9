// Depth: trees nested far deeper than a call stack could follow are parsed, written, copied,
// sorted and freed on a thread with the host's 1 MiB stack.
#include <pthread.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine_test_util.h"
#include "json/engine/sort.h"

namespace ks {

namespace {

constexpr size_t kHostStack = 1 << 20;

// Runs body on a new thread with a 1 MiB stack and waits for it.
void onHostSizedStack(const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kHostStack);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

TEST_F(EngineTest, MillionNestedArrays) {
  constexpr int kDepth = 1000000;
  const std::u16string text = std::u16string(kDepth, u'[') + std::u16string(kDepth, u']');
  onHostSizedStack([&] {
    Tree t;
    ASSERT_EQ(parse(t.get(), text), kParseOk);
    EXPECT_TRUE(write(t.get()) == text);
    EXPECT_TRUE(write(t.get(), true) == text) << "arrays add no layout";
    JsonNode* copy = deepCopy(t.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(write(copy) == text);
    freeNode(copy);
    // A failed parse clears the deep tree it had built.
    int32_t pos = 0;
    EXPECT_EQ(parse(t.get(), text.substr(0, kDepth + 10), 1, &pos), kParseUnclosed);
    EXPECT_EQ(pos, kDepth + 11);
    EXPECT_EQ(childCount(t.get()), 0);
  });
}

TEST_F(EngineTest, DeepObjectsAndLongSorts) {
  constexpr int kDepth = 200000;
  std::u16string text;
  for (int i = 0; i < kDepth; i++) text += u"{\"a\":";
  text += u"1";
  text += std::u16string(kDepth, u'}');
  onHostSizedStack([&] {
    Tree t;
    ASSERT_EQ(parse(t.get(), text), kParseOk);
    EXPECT_TRUE(write(t.get()) == text);
    JsonNode* copy = deepCopy(t.get());
    EXPECT_TRUE(write(copy) == text);
    freeNode(copy);

    // Equal items make every partition one-sided: a recursive quicksort would go as deep as
    // the list is long.
    Tree arr;
    std::u16string items = u"[";
    for (int i = 0; i < 25000; i++) items += i ? u",7" : u"7";
    items += u"]";
    ASSERT_EQ(parse(arr.get(), items), kParseOk);
    auto itemNodes = [&] {
      std::vector<const JsonNode*> nodes;
      for (int32_t i = 0; i < childCount(arr.get()); i++) nodes.push_back(childAt(arr.get(), i));
      std::sort(nodes.begin(), nodes.end());
      return nodes;
    };
    const std::vector<const JsonNode*> before = itemNodes();
    sortWith(
        arr.get(),
        [](const JsonNode* a, const JsonNode* b, int32_t, void*) -> int32_t {
          return a->asInt64() < b->asInt64() ? -1 : a->asInt64() > b->asInt64();
        },
        0);
    EXPECT_EQ(childCount(arr.get()), 25000);
    // The same items, each once, none lost or doubled.
    EXPECT_TRUE(itemNodes() == before);
  });
}

}  // namespace

}  // namespace ks

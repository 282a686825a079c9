// The platform layer's allocation fault switch: the nth call on the chosen heap fails, only
// that one, a failed HeapReAlloc keeps its block, and a disarmed switch changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"

namespace ks {

namespace {

TEST(FaultSwitch, FailsOnlyTheNthCallOnItsHeap) {
  plat::Handle process = plat::GetProcessHeap();
  plat::Handle own = plat::HeapCreate(0, 0, 0);
  ASSERT_NE(own, nullptr);
  plat::FailNthAllocation(2, own);
  void* a = plat::HeapAlloc(process, 0, 8);  // another heap: not counted
  void* b = plat::HeapAlloc(own, 0, 8);      // 1st
  void* c = plat::HeapAlloc(own, 0, 8);      // 2nd: fails
  void* d = plat::HeapAlloc(own, 0, 8);      // 3rd
  EXPECT_EQ(plat::CountedAllocations(), 3u);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);

  // Any heap; a failed resize leaves the block and its bytes as they were.
  memcpy(b, "1234567", 8);
  plat::FailNthAllocation(1);
  EXPECT_EQ(plat::HeapReAlloc(own, 0, b, 4096), nullptr);
  EXPECT_STREQ(static_cast<char*>(b), "1234567");
  b = plat::HeapReAlloc(own, 0, b, 4096);
  ASSERT_NE(b, nullptr);
  EXPECT_STREQ(static_cast<char*>(b), "1234567");

  plat::FailNthAllocation(0);
  for (int i = 0; i < 3; i++) {
    void* e = plat::HeapAlloc(own, 0, 8);
    EXPECT_NE(e, nullptr);
    plat::HeapFree(own, 0, e);
  }
  EXPECT_EQ(plat::CountedAllocations(), 0u);  // disarmed: nothing is counted
  for (void* p : {b, d}) plat::HeapFree(own, 0, p);
  plat::HeapFree(process, 0, a);
  EXPECT_TRUE(plat::HeapDestroy(own));
  EXPECT_FALSE(plat::HeapDestroy(nullptr));
  EXPECT_FALSE(plat::HeapDestroy(process));
}

}  // namespace

}  // namespace ks

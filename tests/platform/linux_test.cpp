// What the Linux build of the platform layer adds to the Windows contract: the zone from
// TZ, shared objects by their Linux names, the message box on standard error, exit codes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "base/gbk_literal.h"
#include "platform/platform.h"

namespace ks {

namespace {

// Sets TZ for one test and restores it afterwards.
class ZoneFixture : public testing::Test {
 protected:
  void SetUp() override {
    // The value is copied because later setenv calls may invalidate the pointer. Unset is
    // remembered apart from empty, since the C library treats an empty TZ as UTC but an unset one
    // as the system's default zone.
    const char* old = getenv("TZ");
    hadZone_ = old != nullptr;
    if (hadZone_) oldZone_ = old;
  }
  void TearDown() override {
    if (hadZone_)
      setenv("TZ", oldZone_.c_str(), 1);
    else
      unsetenv("TZ");
    // Changing the variable alone is not enough: the C library keeps the zone it last parsed,
    // which could leak into later tests.
    tzset();
  }
  static void useZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

uint64_t ticks(const plat::FileTime& t) {
  return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
}

TEST_F(ZoneFixture, LocalFileTimeFollowsTz) {
  // File times count 100 ns ticks: 3600 s times 10,000,000 ticks a second.
  const uint64_t hour = 36000000000ull;
  plat::FileTime utc{0, 0x01DA0000};
  plat::FileTime local{};
  // POSIX zone strings give the offset to add to local time to reach UTC, so a zone east of
  // Greenwich has a minus sign.
  useZone("CST-8");  // China Standard Time, UTC+8, no daylight saving
  ASSERT_TRUE(plat::FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(ticks(local) - ticks(utc), 8 * hour);
  useZone("UTC0");
  ASSERT_TRUE(plat::FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(ticks(local), ticks(utc));
  useZone("EST5");
  ASSERT_TRUE(plat::FileTimeToLocalFileTime(&utc, &local));
  // West of Greenwich local time is behind, so the operands swap places; the other way round the
  // unsigned difference would wrap.
  EXPECT_EQ(ticks(utc) - ticks(local), 5 * hour);
}

TEST_F(ZoneFixture, LocalTimeFollowsTz) {
  useZone("UTC0");
  plat::SystemTime utc{}, east{};
  plat::GetLocalTime(&utc);
  useZone("XYZ-10");  // UTC+10
  plat::GetLocalTime(&east);
  double a = 0, b = 0;
  ASSERT_EQ(plat::SystemTimeToVariantTime(&utc, &a), 1);
  ASSERT_EQ(plat::SystemTimeToVariantTime(&east, &b), 1);
  // Variant times count days, hence the factor 24. They include the date, so a midnight between
  // the two zones does no harm, and 0.01 hours leaves 36 seconds for the time between the two
  // readings.
  EXPECT_NEAR((b - a) * 24, 10.0, 0.01);
}

TEST(SharedObject, LoadsResolvesAndNamesIt) {
  plat::Handle m = plat::LoadLibraryA("libm.so.6");
  ASSERT_NE(m, nullptr) << plat::LastLoadError();
  auto* cosine = reinterpret_cast<double (*)(double)>(plat::GetProcAddress(m, "cos"));
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(plat::GetProcAddress(m, "no_such_symbol"), nullptr);
  EXPECT_STRNE(plat::LastLoadError(), "");
  char path[512];
  ASSERT_GT(plat::GetModuleFileNameA(m, path, sizeof path), 0u);
  std::string p(path);
  EXPECT_EQ(p.find('/'), std::string::npos) << p;
  // The library was loaded by bare name, so a backslash before it shows that a folder was reported
  // too.
  EXPECT_NE(p.find("\\libm"), std::string::npos) << p;
  EXPECT_TRUE(plat::FreeLibrary(m));
}

TEST(ProcessEnd, ExitCodeIsTheLowByte) {
  // The statement runs in a child process, so the test program survives the exit. Here -1 becomes
  // 0xFFFFFFFF, whose low byte is 255.
  EXPECT_EXIT(plat::ExitProcess(static_cast<uint32_t>(-1)), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(plat::ExitProcess(3), testing::ExitedWithCode(3), "");
}

TEST(ProcessEnd, MessageBoxWritesToStandardError) {
  // The box's texts are code page 936; the terminal gets them as UTF-8.
  const std::string pattern =
      "message box: " + std::string(reinterpret_cast<const char*>(u8"标题")) + ".*" +
      reinterpret_cast<const char*>(u8"正文") + ".*end of message box";
  // The box's return value travels out as the child's exit code, so one check covers both the
  // result 1 and the text on standard error.
  EXPECT_EXIT(
      {
        int r =
            plat::MessageBoxA(nullptr, KS_GBK("正文"), KS_GBK("标题"), plat::kMbIconExclamation);
        plat::ExitProcess(static_cast<uint32_t>(r));
      },
      testing::ExitedWithCode(1), pattern);
}

TEST(Handles, OnlyLiveHandlesClose) {
  EXPECT_FALSE(plat::CloseHandle(nullptr));
  plat::Handle h = plat::OpenProcess(plat::kProcessAllAccess, false, plat::GetCurrentProcessId());
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(plat::CloseHandle(h));
}

}  // namespace

}  // namespace ks

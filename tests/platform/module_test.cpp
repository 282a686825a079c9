// The executable's path, the current folder and library loading of the platform layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace ks {

namespace {

std::string modulePath() {
  char buf[1024];
  uint32_t n = plat::GetModuleFileNameA(nullptr, buf, sizeof buf);
  EXPECT_GT(n, 0u);
  EXPECT_EQ(n, strlen(buf));
  return std::string(buf, n);
}

TEST(Module, ExecutablePathInBackslashForm) {
  std::string path = modulePath();
  size_t cut = path.rfind('\\');
  ASSERT_NE(cut, std::string::npos) << path;
  EXPECT_EQ(path.compare(cut + 1, 13, "platform_test"), 0) << path;
  // The folder the plug-in cuts off is usable as the current folder.
  EXPECT_TRUE(plat::SetCurrentDirectoryA(path.substr(0, cut).c_str()));
  EXPECT_FALSE(plat::SetCurrentDirectoryA("no such folder\\anywhere"));
}

TEST(Module, TruncatedPathEndsWithNul) {
  std::string path = modulePath();
  char buf[8];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(plat::GetModuleFileNameA(nullptr, buf, 5), 5u);
  EXPECT_EQ(buf[4], '\0');
  EXPECT_EQ(path.compare(0, 4, buf), 0);
}

TEST(Module, MissingLibraryIsExplained) {
  EXPECT_EQ(plat::LoadLibraryA("no_such_library_kestrune_7"), nullptr);
  EXPECT_STRNE(plat::LastLoadError(), "");
}

}  // namespace

}  // namespace ks

// Files and folders with the platform layer: what a copy onto itself, onto an existing file
// and onto a new one leaves behind; folders made and removed. They sit in the test's current
// folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace ks {

namespace {

void writeFile(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const char* path) {
  size_t size = 0;
  unsigned char* bytes = plat::ReadWholeFile(path, &size);
  if (bytes == nullptr) return "(unreadable)";
  std::string out(reinterpret_cast<char*>(bytes), size);
  plat::HeapFree(plat::GetProcessHeap(), 0, bytes);
  return out;
}

TEST(CopyFile, OntoItselfFailsAndKeepsTheFile) {
  const char* a = "kestrune_copy_self.txt";
  writeFile(a, "the source");
  EXPECT_FALSE(plat::CopyFileA(a, a, false));
  EXPECT_EQ(readFile(a), "the source");
  std::remove(a);
}

TEST(CopyFile, ReplacesOrKeepsAnExistingTarget) {
  const char* a = "kestrune_copy_a.txt";
  const char* b = "kestrune_copy_b.txt";
  writeFile(a, "new");
  writeFile(b, "an older and longer text");
  EXPECT_FALSE(plat::CopyFileA(a, b, true));
  EXPECT_EQ(readFile(b), "an older and longer text");
  EXPECT_TRUE(plat::CopyFileA(a, b, false));
  EXPECT_EQ(readFile(b), "new");
  std::remove(a);
  std::remove(b);
}

// RemoveDirectoryA removes a folder only while it is empty.
TEST(Folders, RemovedOnlyWhenEmpty) {
  const char* folder = "kestrune_folder";
  const char* inside = "kestrune_folder/file.txt";
  std::remove(inside);
  plat::RemoveDirectoryA(folder);
  ASSERT_TRUE(plat::CreateDirectoryA(folder));
  EXPECT_FALSE(plat::CreateDirectoryA(folder)) << "it exists";
  writeFile(inside, "kept");
  EXPECT_FALSE(plat::RemoveDirectoryA(folder));
  EXPECT_EQ(readFile(inside), "kept");
  std::remove(inside);
  EXPECT_TRUE(plat::RemoveDirectoryA(folder));
  EXPECT_FALSE(plat::IsDirectory(folder));
  EXPECT_FALSE(plat::RemoveDirectoryA(folder)) << "it is gone";
}

}  // namespace

}  // namespace ks

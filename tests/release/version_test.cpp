// The library's version resource, read back the way Windows shows it (file properties):
// the fixed version numbers and each text of the string table in the language the
// translation list names, against the project version and the build settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/release/version_expect.h"

namespace ks {

// The version functions of version.dll, declared here so that the test needs no system
// header.
extern "C" {
__declspec(dllimport) unsigned long __stdcall GetFileVersionInfoSizeW(const wchar_t* file,
                                                                      unsigned long* handle);
__declspec(dllimport) int __stdcall GetFileVersionInfoW(const wchar_t* file, unsigned long handle,
                                                        unsigned long size, void* data);
__declspec(dllimport) int __stdcall VerQueryValueW(const void* block, const wchar_t* subBlock,
                                                   void** value, unsigned int* length);
}

namespace {

class VersionResource : public ::testing::Test {
 protected:
  void SetUp() override {
    unsigned long handle = 0;
    const unsigned long size = GetFileVersionInfoSizeW(KS_PLUGIN_PATH, &handle);
    ASSERT_GT(size, 0u) << "the library has no version resource";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(KS_PLUGIN_PATH, 0, size, data_.data()));
  }

  // The value at subBlock, or null.
  const void* query(const std::wstring& subBlock, unsigned int* length) {
    void* value = nullptr;
    *length = 0;
    if (!VerQueryValueW(data_.data(), subBlock.c_str(), &value, length)) return nullptr;
    return value;
  }

  std::vector<unsigned char> data_;
};

struct FixedInfo {  // VS_FIXEDFILEINFO
  uint32_t signature, structVersion, fileVersionMS, fileVersionLS, productVersionMS,
      productVersionLS, fileFlagsMask, fileFlags, fileOS, fileType, fileSubtype, dateMS, dateLS;
};

TEST_F(VersionResource, FixedVersionIsTheProjectVersion) {
  unsigned int length;
  const auto* info = static_cast<const FixedInfo*>(query(L"\\", &length));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(length, sizeof(FixedInfo));
  EXPECT_EQ(info->signature, 0xFEEF04BDu);
  const uint32_t ms = (KS_EXPECT_MAJOR << 16) | KS_EXPECT_MINOR, ls = KS_EXPECT_PATCH << 16;
  EXPECT_EQ(info->fileVersionMS, ms);
  EXPECT_EQ(info->fileVersionLS, ls);
  EXPECT_EQ(info->productVersionMS, ms);
  EXPECT_EQ(info->productVersionLS, ls);
  EXPECT_EQ(info->fileType, 2u);  // a DLL
  EXPECT_EQ(info->dateMS, 0u);    // no build date: the bytes depend on the commit alone
  EXPECT_EQ(info->dateLS, 0u);
}

TEST_F(VersionResource, EveryTextMatchesTheBuildSettings) {
  unsigned int length;
  const auto* translation =
      static_cast<const uint16_t*>(query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[1], 1200) << "the texts are not Unicode";
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

  const struct {
    const wchar_t* name;
    const wchar_t* expected;
  } kFields[] = {
      {L"FileVersion", KS_EXPECT_VERSION}, {L"ProductVersion", KS_EXPECT_VERSION},
      {L"ProductName", L"Kestrune"},       {L"FileDescription", KS_EXPECT_DESCRIPTION},
      {L"CompanyName", KS_EXPECT_COMPANY}, {L"OriginalFilename", L"Kestrune.dll"},
      {L"InternalName", L"Kestrune"},      {L"LegalCopyright", KS_EXPECT_COPYRIGHT},
  };
  for (const auto& f : kFields) {
    const auto* value = static_cast<const wchar_t*>(query(std::wstring(block) + f.name, &length));
    ASSERT_NE(value, nullptr) << "no " << std::string(f.name, f.name + wcslen(f.name));
    EXPECT_EQ(std::wstring(value), std::wstring(f.expected))
        << std::string(f.name, f.name + wcslen(f.name));
  }
}

}  // namespace

}  // namespace ks

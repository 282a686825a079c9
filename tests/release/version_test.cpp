// The version resources of the library and of the development host, read back the way
// Windows shows them (file properties): the fixed version numbers and each text of the
// string table in the language the translation list names. The expected texts are those of
// the default build settings (the presets keep them), written out here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

// One file with a version resource and what it says of itself; the version (1.0.0), the
// product, the author and the copyright are the same for both.
struct VersionedFile {
  const wchar_t* path;
  uint32_t fileType;  // 2 a DLL, 1 a program
  const char16_t* fileName;
  const char16_t* internalName;
  const char16_t* description;
};

const VersionedFile kFiles[] = {
    {KS_PLUGIN_PATH, 2, u"Kestrune.dll", u"Kestrune",
     u"Kestrune 状态命令：在群里发送 Kestrune 查看账号与框架的运行时间。"},
    {KS_HOST_PATH, 1, u"kestrune-host.exe", u"kestrune-host", u"Kestrune development host"},
};

class VersionResource : public ::testing::TestWithParam<VersionedFile> {
 protected:
  void SetUp() override {
    unsigned long handle = 0;
    const unsigned long size = GetFileVersionInfoSizeW(GetParam().path, &handle);
    ASSERT_GT(size, 0u) << "the file has no version resource";
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(GetParam().path, 0, size, data_.data()));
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

TEST_P(VersionResource, FixedVersionIsTheProjectVersion) {
  unsigned int length;
  const auto* info = static_cast<const FixedInfo*>(query(L"\\", &length));
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(length, sizeof(FixedInfo));
  EXPECT_EQ(info->signature, 0xFEEF04BDu);
  EXPECT_EQ(info->fileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(info->fileVersionLS, 0x00000000u);  // .0.0
  EXPECT_EQ(info->productVersionMS, 0x00010000u);
  EXPECT_EQ(info->productVersionLS, 0x00000000u);
  EXPECT_EQ(info->fileType, GetParam().fileType);
  EXPECT_EQ(info->dateMS, 0u);  // no build date: the bytes depend on the commit alone
  EXPECT_EQ(info->dateLS, 0u);
}

TEST_P(VersionResource, EveryTextIsTheExpectedOne) {
  unsigned int length;
  const auto* translation =
      static_cast<const uint16_t*>(query(L"\\VarFileInfo\\Translation", &length));
  ASSERT_NE(translation, nullptr);
  ASSERT_GE(length, 4u);
  EXPECT_EQ(translation[1], 1200) << "the texts are not Unicode";
  wchar_t block[64];
  swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);

  const VersionedFile& file = GetParam();
  const struct {
    const wchar_t* name;
    const char16_t* expected;
  } kFields[] = {
      {L"FileVersion", u"1.0.0"},
      {L"ProductVersion", u"1.0.0"},
      {L"ProductName", u"Kestrune"},
      {L"FileDescription", file.description},
      {L"CompanyName", u"Kestrune"},
      {L"OriginalFilename", file.fileName},
      {L"InternalName", file.internalName},
      {L"LegalCopyright", u"Copyright (c) 2026 The Kestrune developers"},
  };
  for (const auto& f : kFields) {
    const auto* value = static_cast<const wchar_t*>(query(std::wstring(block) + f.name, &length));
    ASSERT_NE(value, nullptr) << "no " << std::string(f.name, f.name + wcslen(f.name));
    // wchar_t is a UTF-16 unit on Windows.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(value)), std::u16string(f.expected))
        << std::string(f.name, f.name + wcslen(f.name));
  }
}

INSTANTIATE_TEST_SUITE_P(LibraryAndHost, VersionResource, ::testing::ValuesIn(kFiles));

}  // namespace

}  // namespace ks

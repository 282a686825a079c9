// Shared pieces of the store's tests: a fresh folder per test, a store opened in it, and the
// host's 输出日志 recorded so a test can count the store's log lines.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../author/author_test_support.h"
#include "base/gbk_literal.h"
#include "store/store.h"

namespace ks {

class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    static std::atomic<int> next{0};
    folder_ =
        std::filesystem::temp_directory_path() /
        ("kestrune-store-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(next++) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    log_ = host_.add(KS_GBK("输出日志"), 4);
    log_->captureTexts({1});
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string pathOf(const std::string& name) const { return (folder_ / name).string(); }

  std::unique_ptr<Store> open(std::vector<std::string> schema = {},
                              const std::string& name = "t.db") {
    StoreResult<std::unique_ptr<Store>> s = Store::open({pathOf(name), std::move(schema), 50});
    EXPECT_TRUE(s.ok()) << (s ? "" : s.error().message());
    return s ? std::move(*s) : nullptr;
  }

  static std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // The store's log lines so far (GBK as the host receives them), then forgotten.
  std::vector<std::string> takeLog() {
    std::vector<std::string> lines;
    for (const devhost::RecordedCall& c : log_->calls()) lines.push_back(c.textAt(1));
    log_->clearCalls();
    return lines;
  }

  std::filesystem::path folder_;
  RecordedHost host_;
  devhost::RecordingStub* log_ = nullptr;
};

}  // namespace ks

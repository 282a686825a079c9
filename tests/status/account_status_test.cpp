#include "status/account_status.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gbk_literal.h"
#include "base/text.h"

namespace ks {

namespace {

std::string runningTime(const char* info) {
  char* t = accountRunningTime(info);
  std::string s(t);
  textFree(t);
  return s;
}

TEST(AccountRunningTime, TextBeforeTheFirstSpace) {
  struct Row {
    const char* info;
    const char* want;
  } rows[] = {
      {"", ""},
      {KS_GBK("2天3时 收1条 发2条"), KS_GBK("2天3时")},
      {KS_GBK("一 二 三"), KS_GBK("一")},
      {KS_GBK("1天"), ""},  // no space at all: nothing, not the whole value
      {KS_GBK(" 1天 x"), ""},
      {KS_GBK("　　1天 x"), KS_GBK("1天")},  // leading ideographic spaces
      {KS_GBK("1天　 x"), KS_GBK("1天")},    // trailing ideographic space before the first space
      {KS_GBK("啊 x"), KS_GBK("啊")},  // B0 A1: the trail byte A1 is not half an ideographic space
      {KS_GBK("啊　 x"), KS_GBK("啊")},
      {"x ", "x"},
      {"   ", ""},
  };
  for (const Row& r : rows) EXPECT_EQ(runningTime(r.info), r.want) << r.info;
  EXPECT_EQ(runningTime(nullptr), "");
}

}  // namespace

}  // namespace ks

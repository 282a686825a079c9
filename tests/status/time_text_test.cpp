// Time texts of the status reply. The test runs with TZ=CST-8 (UTC+8, no daylight saving).
#include "status/time_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gbk_literal.h"
#include "base/text.h"

namespace ks {

namespace {

std::string take(char* text) {
  std::string s(text);
  textFree(text);
  return s;
}

double dateTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  plat::SystemTime st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  st.wSecond = static_cast<uint16_t>(s);
  double v = 0;
  EXPECT_EQ(plat::SystemTimeToVariantTime(&st, &v), 1) << y << "-" << mo << "-" << d;
  return v;
}

// FILETIME of a UTC time (100 ns units since 1601-01-01).
plat::FileTime fileTimeUtc(int64_t unixSeconds) {
  uint64_t t = static_cast<uint64_t>(unixSeconds + 11644473600LL) * 10000000ULL;
  return plat::FileTime{static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32)};
}

std::string compact(double d) {
  return take(formatDateTime(d, "yyyyMMdd", "hhmmss", true));
}

TEST(DurationText, Spans) {
  const double base = dateTime(2024, 1, 2, 3, 4, 5);
  struct Row {
    int seconds;
    const char* text;
  } rows[] = {
      {0, ""},
      {1, KS_GBK("1秒")},
      {59, KS_GBK("59秒")},
      {60, KS_GBK("1分")},
      {75, KS_GBK("1分15秒")},
      {3600, KS_GBK("1时")},
      {3661, KS_GBK("1时1分1秒")},
      {86400, KS_GBK("1天")},
      {90000, KS_GBK("1天1时")},
      {90061, KS_GBK("1天1时1分1秒")},
      {86400 * 400 + 7, KS_GBK("400天7秒")},
  };
  for (const Row& r : rows) {
    const double later = base + r.seconds / 86400.0;
    EXPECT_EQ(take(durationText(later, base)), r.text) << r.seconds;
    // Order does not matter: the span is the same either way.
    EXPECT_EQ(take(durationText(base, later)), r.text) << -r.seconds;
  }
  EXPECT_EQ(take(durationText(base, base)), "");
}

TEST(DurationText, SpansBeyondThirtyTwoBitSeconds) {
  // The zero FILETIME (unreadable process times) is about 425 years before now.
  EXPECT_EQ(take(durationText(dateTime(2001, 1, 1, 0, 0, 1), dateTime(1601, 1, 1))),
            KS_GBK("146097天1秒"));
  EXPECT_EQ(take(durationText(kMaxDateTime, kMinDateTime)), KS_GBK("3615899天"));
}

TEST(DateTimeText, DropsTrailingZeroParts) {
  struct Row {
    double d;
    const char* text;
  } rows[] = {
      {dateTime(2024, 1, 2), KS_GBK("2024年1月2日")},
      {dateTime(2024, 1, 2, 10), KS_GBK("2024年1月2日10时")},
      {dateTime(2024, 1, 2, 10, 5), KS_GBK("2024年1月2日10时5分")},
      {dateTime(2024, 1, 2, 10, 0, 7), KS_GBK("2024年1月2日10时0分7秒")},
      {dateTime(2024, 1, 2, 0, 0, 7), KS_GBK("2024年1月2日0时0分7秒")},
      {dateTime(2024, 12, 31, 23, 59, 59), KS_GBK("2024年12月31日23时59分59秒")},
      {dateTime(100, 1, 1), KS_GBK("100年1月1日")},
  };
  for (const Row& r : rows) EXPECT_EQ(take(dateTimeText(r.d)), r.text);
}

TEST(FormatDateTime, PicturesAndForced24Hours) {
  const double d = dateTime(2024, 1, 2, 23, 59, 59);
  EXPECT_EQ(compact(d), "20240102235959");
  EXPECT_EQ(take(formatDateTime(dateTime(2024, 1, 2, 3, 4, 5), "yyyyMMdd", "hhmmss", true)),
            "20240102030405");
  EXPECT_EQ(take(formatDateTime(d, "yyyy-MM-dd", "", true)), "2024-01-02");
  // A picture shorter than three bytes is left out.
  EXPECT_EQ(take(formatDateTime(d, "yy", "HH:mm", true)), "23:59");
  EXPECT_EQ(take(formatDateTime(d, nullptr, nullptr, true)), "");
  // Outside the accepted range nothing is written.
  EXPECT_EQ(take(formatDateTime(kMaxDateTime + 10, "yyyyMMdd", "hhmmss", true)), "");
}

TEST(FormatDateTime, PictureLengthsAndBufferSize) {
  const double d = dateTime(2024, 1, 2, 23, 59, 59);
  // Three bytes is long enough for a picture.
  EXPECT_EQ(take(formatDateTime(d, "M/d", "H:m", true)), "1/223:59");
  // Each part is formatted into 50 bytes with its NUL: 49 bytes of text fit; of a part that
  // needs more, no more than the buffer holds is used, and the other part stays whole.
  const std::string x45(45, 'x'), x46(46, 'x'), x47(47, 'x'), x48(48, 'x');
  EXPECT_EQ(take(formatDateTime(d, ("yyyy'" + x45 + "'").c_str(), "", true)), "2024" + x45);
  EXPECT_EQ(take(formatDateTime(d, ("yyyy'" + x46 + "'").c_str(), "HHmm", true)),
            "2024" + x45 + "2359");
  EXPECT_EQ(take(formatDateTime(d, "yyyy", ("HH'" + x47 + "'").c_str(), true)), "202423" + x47);
  EXPECT_EQ(take(formatDateTime(d, "yyyy", ("HH'" + x48 + "'").c_str(), true)), "202423" + x47);
}

TEST(StartText, RoundTrip) {
  const double rows[] = {dateTime(2024, 1, 2, 23, 59, 59), dateTime(2024, 2, 29, 0, 0, 0),
                         dateTime(1999, 12, 31, 12, 30, 1), dateTime(1601, 1, 1, 0, 0, 1),
                         dateTime(9999, 12, 31)};
  for (double d : rows) {
    HeapText text(formatDateTime(d, "yyyyMMdd", "hhmmss", true));
    ASSERT_EQ(text.size(), 14u) << text.get();
    EXPECT_DOUBLE_EQ(startTextToDate(text.get()), d) << text.get();
  }
}

TEST(StartText, SeparatorsAndWords) {
  const double want = dateTime(2024, 1, 2, 3, 4, 5);
  for (const char* text : {"20240102030405", "2024-1-2.3:4:5", "2024/01/02/03/04/05",
                           KS_GBK("2024年1月2日3时4分5秒")}) {
    EXPECT_DOUBLE_EQ(startTextToDate(text), want) << text;
  }
  EXPECT_DOUBLE_EQ(startTextToDate(KS_GBK("2024年1月2日")), dateTime(2024, 1, 2));
  EXPECT_DOUBLE_EQ(startTextToDate("20240102"), dateTime(2024, 1, 2));
}

TEST(StartText, InvalidGivesYear100) {
  for (const char* text :
       {"", "2024", "202401", "20241302030405", "20240230030405", "20230229000000",
        "20240102240000", "20240102036000", "20240102030460", "00990101000000", "20240102030405x",
        "2024 01 02", "abc", "-2024-01-02", "2024--01-02"}) {
    EXPECT_DOUBLE_EQ(startTextToDate(text), kMinDateTime) << text;
  }
  EXPECT_DOUBLE_EQ(startTextToDate(nullptr), kMinDateTime);
  EXPECT_DOUBLE_EQ(kMinDateTime, dateTime(100, 1, 1));
}

TEST(FileTimeToLocalDate, UsesTheLocalZone) {
  // 2024-01-02 15:59:59 UTC is 23:59:59 in UTC+8.
  const plat::FileTime ft = fileTimeUtc(1704211199);
  EXPECT_EQ(compact(fileTimeToLocalDate(ft)), "20240102235959");
  // The zero FILETIME, 1601-01-01 00:00 UTC.
  EXPECT_EQ(compact(fileTimeToLocalDate(plat::FileTime{0, 0})), "16010101080000");
}

TEST(ProcessStartText, ThisProcessAndAMissingOne) {
  HeapText text(processStartText(0));
  ASSERT_EQ(text.size(), 14u) << text.get();
  const double start = startTextToDate(text.get());
  const double now = localNow();
  EXPECT_GT(start, kMinDateTime) << text.get();
  EXPECT_LE(start, now);
  EXPECT_LT(now - start, 1.0) << "this test process started less than a day ago";
  // The same process opened by its id.
  EXPECT_EQ(take(processStartText(static_cast<int32_t>(plat::GetCurrentProcessId()))), text.get());
  // A process that cannot be opened has no readable times: the zero FILETIME, local.
  EXPECT_EQ(take(processStartText(0x7FFFFFF0)), "16010101080000");
}

TEST(LocalNow, ReadsTheClockInWholeSeconds) {
  setLocalClock([](plat::SystemTime* st) { *st = plat::SystemTime{2024, 1, 2, 2, 10, 5, 7, 999}; });
  EXPECT_DOUBLE_EQ(localNow(), dateTime(2024, 1, 2, 10, 5, 7));
  setLocalClock(nullptr);
  EXPECT_GT(localNow(), dateTime(2024, 1, 1));
}

}  // namespace

}  // namespace ks

// The three standard benchmark inputs (a social feed with CJK text, an object-heavy catalogue, a
// number-heavy geometry) as UTF-8 texts: read from a data folder when it holds them, otherwise
// made here, deterministically, in the same three shapes and of about the same sizes. Used by the
// benchmarks and by the engine's differential test. Header-only; not thread-safe (no state).
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/gbk_literal.h"

namespace ks {

namespace bench {

// input() picks the generator by index into this array, so the order must stay social feed,
// catalogue, geometry.
constexpr const char* kInputNames[] = {"twitter.json", "citm_catalog.json", "canada.json"};

// A file that cannot be opened and an empty file both give an empty string, which input() takes as
// "not there". Binary mode keeps line ends as they are stored.
inline std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small linear congruential generator: the same texts on every machine.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : s_(seed) {}
  uint32_t next() {
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. Seed 1 gives the state
    // 1015568748, and next() returns 3967065.
    s_ = s_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are dropped; results
    // are 24 bits wide, below 2^24.
    return s_ >> 8;
  }
  // n must not be 0. The result is at most n - 1: with the 3967065 above, below(10) is 5.
  uint32_t below(uint32_t n) { return next() % n; }

 private:
  uint32_t s_;
};

// Handles code points up to 0xFFFF, as one to three bytes; there is no four-byte form and no check
// for surrogates. 0x4E00 becomes E4 B8 80.
inline void appendUtf8(std::string& s, uint32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | cp >> 6);
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Gives minLen to minLen + spread - 1 letters, so word(r, 2, 8) has 2 to 9. With only a to z in
// it, the word can go into a JSON string unescaped.
inline std::string word(Lcg& r, uint32_t minLen, uint32_t spread) {
  std::string w;
  const uint32_t n = minLen + r.below(spread);
  for (uint32_t i = 0; i < n; i++) w += static_cast<char>('a' + r.below(26));
  return w;
}

// Text of a post: CJK ideographs and kana with some ASCII words, a line break, a quote.
inline std::string postText(Lcg& r) {
  std::string t;
  const uint32_t pieces = 4 + r.below(10);
  for (uint32_t i = 0; i < pieces; i++) {
    // Cases 3, 4 and 5 share the default branch, so about half of the pieces are runs of
    // ideographs.
    switch (r.below(6)) {
      case 0:
        t += word(r, 2, 8) + " ";
        break;
      case 1:
        appendUtf8(t, 0x3041 + r.below(80));  // hiragana
        appendUtf8(t, 0x3041 + r.below(80));
        break;
      case 2:
        // Adds a backslash and the letter n, not a line feed: the result is pasted between JSON
        // quotes as it is, so it must already be escaped.
        t += "\\n";
        break;
      default:
        // Appends 2 to 7 ideographs from 0x4E00 to 0x6D3F, three bytes each. n is drawn once, in
        // the loop's initializer.
        for (uint32_t k = 0, n = 2 + r.below(6); k < n; k++) appendUtf8(t, 0x4E00 + r.below(8000));
        break;
    }
  }
  if (r.below(8) == 0) t += "\\\"" + word(r, 3, 5) + "\\\"";
  return t;
}

inline std::string socialFeed() {
  Lcg r(1);
  std::string s = "{\"statuses\":[";
  for (int i = 0; i < 420; i++) {
    if (i > 0) s += ',';
    // The LL suffixes keep the id in 64 bits. It is written twice below, as a number and as a
    // string.
    const std::string id = std::to_string(505874924095815681LL + i * 7919LL);
    s += "{\"metadata\":{\"result_type\":\"recent\",\"iso_language_code\":\"ja\"},";
    s += "\"created_at\":\"Sun Aug 31 00:29:15 +0000 2014\",\"id\":" + id + ",\"id_str\":\"" + id +
         "\",\"text\":\"" + postText(r) + "\",\"source\":\"<a href=\\\"https://" + word(r, 4, 6) +
         ".example/\\\" rel=\\\"nofollow\\\">" + word(r, 3, 6) + "</a>\",";
    // Opens the user object, which stays open through the next append and closes after
    // default_profile.
    s += "\"truncated\":false,\"in_reply_to_status_id\":null,\"user\":{\"id\":" +
         std::to_string(1186275104 + r.below(100000)) + ",\"name\":\"" + postText(r) +
         "\",\"screen_name\":\"" + word(r, 5, 8) + "\",\"location\":\"\",\"description\":\"" +
         postText(r) + postText(r) + "\",\"url\":null,\"entities\":{\"description\":{\"urls\":[]}}";
    s += ",\"protected\":false,\"followers_count\":" + std::to_string(r.below(5000)) +
         ",\"friends_count\":" + std::to_string(r.below(5000)) +
         ",\"listed_count\":" + std::to_string(r.below(50)) +
         ",\"created_at\":\"Fri Mar 29 13:10:07 +0000 2013\"" +
         ",\"favourites_count\":" + std::to_string(r.below(9000)) +
         ",\"utc_offset\":null,\"time_zone\":null,\"geo_enabled\":false,\"verified\":false" +
         ",\"statuses_count\":" + std::to_string(r.below(90000)) + ",\"lang\":\"ja\"" +
         ",\"profile_background_color\":\"C0DEED\",\"profile_image_url\":\"http://pbs.example/" +
         word(r, 10, 10) + "/" + word(r, 8, 8) + "_normal.jpeg\",\"default_profile\":true}";
    // Two plain literals cannot be joined with +, so the second one is made a std::string first.
    s += ",\"geo\":null,\"coordinates\":null,\"place\":null,\"contributors\":null" +
         std::string(",\"retweet_count\":") + std::to_string(r.below(300)) +
         ",\"favorite_count\":" + std::to_string(r.below(300)) +
         ",\"entities\":{\"hashtags\":[],\"symbols\":[],\"urls\":[],\"user_mentions\":[{" +
         "\"screen_name\":\"" + word(r, 5, 8) + "\",\"name\":\"" + postText(r) +
         "\",\"id\":" + std::to_string(r.below(1000000000)) + ",\"indices\":[3," +
         std::to_string(10 + r.below(10)) + "]}]},\"favorited\":false,\"retweeted\":false" +
         ",\"lang\":\"ja\"}";
  }
  s += "],\"search_metadata\":{\"completed_in\":0.087,\"max_id\":505874924095815681,"
       "\"query\":\"%E4%B8%80\",\"count\":100,\"since_id\":0}}";
  return s;
}

inline std::string catalogue() {
  Lcg r(2);
  std::string s = "{\"areaNames\":{";
  for (int i = 0; i < 20; i++) {
    s += (i ? ",\"" : "\"") + std::to_string(205705993 + i) + "\":\"" + word(r, 6, 12) + "\"";
  }
  s += "},\"events\":{";
  for (int i = 0; i < 180; i++) {
    // Event ids go up in steps of 3 from 138586341. The performances below draw their eventId by
    // the same formula over the same 180 values, so each refers to an event listed here; change
    // both together.
    const std::string id = std::to_string(138586341 + i * 3);
    s += (i ? ",\"" : "\"") + id + "\":{\"description\":null,\"id\":" + id +
         ",\"logo\":\"/images/UE0AAAAACEKo6QAAAAZDSVRN\",\"name\":\"" + word(r, 8, 20) +
         "\",\"subTopicIds\":[337184269,337184283],\"subjectCode\":null,\"subtitle\":null," +
         "\"topicIds\":[324846099,107888604]}";
  }
  s += "},\"performances\":[";
  for (int i = 0; i < 2400; i++) {
    s += i ? ",{" : "{";
    s += "\"eventId\":" + std::to_string(138586341 + r.below(180) * 3) +
         ",\"id\":" + std::to_string(339887544 + i) + ",\"logo\":null,\"name\":null,\"prices\":[";
    // Two to four prices per performance; the seat categories further down number one to three.
    for (int p = 0, n = 2 + static_cast<int>(r.below(3)); p < n; p++) {
      s += p ? ",{" : "{";
      s += "\"amount\":" + std::to_string(9500 + r.below(60000)) +
           ",\"audienceSubCategoryId\":337100890,\"seatCategoryId\":" +
           std::to_string(338937295 + r.below(20)) + "}";
    }
    s += "],\"seatCategories\":[";
    for (int c = 0, n = 1 + static_cast<int>(r.below(3)); c < n; c++) {
      s += c ? ",{" : "{";
      s += "\"areas\":[{\"areaId\":205705999,\"blockIds\":[]},{\"areaId\":205705998,"
           "\"blockIds\":[]}],\"seatCategoryId\":" +
           std::to_string(338937295 + r.below(20)) + "}";
    }
    // The product needs 64 bits: already at i = 25 it is 2160000000, more than a 32-bit int holds.
    s += "],\"seatMapImage\":null,\"start\":" + std::to_string(1372354200000LL + i * 86400000LL) +
         ",\"venueCode\":\"PLEYEL_PLEYEL\"}";
  }
  s += "],\"venueNames\":{\"PLEYEL_PLEYEL\":\"Salle Pleyel\"}}";
  return s;
}

inline std::string geometry() {
  Lcg r(3);
  std::string s =
      "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
      "\"properties\":{\"name\":\"Canada\"},\"geometry\":{\"type\":\"Polygon\","
      "\"coordinates\":[";
  char num[64];
  // 300 rings of 240 points make 72000 coordinate pairs.
  for (int ring = 0; ring < 300; ring++) {
    s += ring ? ",[" : "[";
    for (int p = 0; p < 240; p++) {
      // One draw sets four decimals and the other adds digits at the eighth to tenth decimal, so
      // the numbers are long to parse and print. Draws of 500000 and 123 give -65 - 50 -
      // 0.0000000123 = -115.0000000123.
      const double x = -65.0 - r.below(1000000) / 10000.0 - r.below(1000) * 1e-10;
      const double y = 43.0 + r.below(1000000) / 10000.0 + r.below(1000) * 1e-10;
      // 15 significant digits keep the tenth decimal, as the integer part has at most three
      // digits. A pair with its comma and brackets takes under 40 characters, well within num.
      snprintf(num, sizeof num, "%s[%.15g,%.15g]", p ? "," : "", x, y);
      s += num;
    }
    s += "]";
  }
  s += "]}}]}";
  return s;
}

// The input of that name: the file from dir when it can be read, else the generated text
// (*generated tells which).
inline std::string input(const std::string& dir, const std::string& name, bool* generated) {
  // An empty dir skips the file lookup and goes straight to the generated text.
  std::string s = dir.empty() ? std::string() : readFileBytes(dir + "/" + name);
  *generated = s.empty();
  if (!s.empty()) return s;
  if (name == kInputNames[0]) return socialFeed();
  if (name == kInputNames[1]) return catalogue();
  // Any name other than the first two ends up here, an unknown one included.
  return geometry();
}

// The host's account list for n accounts as 取框架QQ answers it, in code page 936 (narrow literals
// are GBK in these builds) or in UTF-8 (u8 literals).
inline std::string accountList(int n, bool utf8) {
  // The cast lets this compile where u8 literals have type char8_t, from which a std::string
  // cannot be built.
  const std::string info = utf8 ? reinterpret_cast<const char*>(u8"收发信息") : KS_GBK("收发信息");
  const std::string running = utf8 ? reinterpret_cast<const char*>(u8"1天2小时3分钟 收100 发200")
                                   : KS_GBK("1天2小时3分钟 收100 发200");
  const std::string nick = utf8 ? reinterpret_cast<const char*>(u8"机器人") : KS_GBK("机器人");
  std::string s = R"({"QQlist":{)";
  for (int i = 0; i < n; ++i) {
    if (i > 0) s += ',';
    // The first account comes out as "100000000":{"收发信息":"1天2小时3分钟 收100
    // 发200","nick":"机器人","online":true,"level":0}. Levels run from 0 to 63 and then start again.
    s += '"' + std::to_string(100000000 + i) + R"(":{")" + info + R"(":")" + running +
         R"(","nick":")" + nick + R"(","online":true,"level":)" + std::to_string(i % 64) + '}';
  }
  s += "}}";
  return s;
}

// The account the benchmarks ask about: the last of the list.
inline std::string lastAccount(int n) {
  // Must follow the numbering in accountList: n = 10 gives 100000009. n has to be at least 1,
  // since an empty list has no last account.
  return std::to_string(100000000 + n - 1);
}

}  // namespace bench

}  // namespace ks

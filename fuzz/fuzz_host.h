// The host as the status fuzzer plays it: an API table whose 取框架QQ answers a text the
// fuzzer sets (owned by this host, never by the plug-in), whose 发送群消息 records every
// reply and whose 取插件文件名 answers a fixed name. One thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

namespace fuzzhost {

struct SentReply {
  std::string key;
  int64_t account;
  int64_t group;
  std::string text;
  int32_t flag;
};

constexpr char kPluginKey[] = "fuzz-key";

// Hands the plug-in the table and key, makes 取框架QQ answer `answer` (null: a null text)
// and forgets earlier calls.
void install(const char* answer);
const std::vector<SentReply>& sent();
int listCalls();

}  // namespace fuzzhost

}  // namespace ks

// A fake host for the status command: an API table whose 取框架QQ answers a configurable
// account list and whose 发送群消息 records what it was asked to send. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ks {

struct SentMessage {
  std::string key;
  int64_t account;
  int64_t group;
  std::string text;
  int32_t flag;
};

namespace fake_host {

// Installs the table in hostApi() and answers every 取框架QQ with accountList (GBK);
// null makes the host answer with a null text. Clears what was recorded.
void install(const char* accountList);
// What 发送群消息 received, in call order.
std::vector<SentMessage> sent();
// How often 取框架QQ was called.
int listCalls();

}  // namespace fake_host

}  // namespace ks

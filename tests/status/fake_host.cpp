/*
 * Plays the host framework for tests by giving hostApi() a table of function addresses that lead
 * to two local callbacks. install resets the shared state and registers the table, so it has to
 * run before the code under test calls the host. The callbacks then answer from that state and
 * record what they receive, and the test reads it back through copies. One mutex guards the state,
 * so calls may come from several threads.
 */
#include "tests/status/fake_host.h"

#include <mutex>

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "platform/platform.h"

namespace ks {

namespace fake_host {
namespace {

std::mutex gLock;
std::string gAccountList;
bool gNullAnswer = false;
std::vector<SentMessage> gSent;
int gListCalls = 0;

const char* KS_STDCALL frameAccounts(const char* key) {
  std::lock_guard<std::mutex> hold(gLock);
  (void)key;
  ++gListCalls;
  // The pointer refers to the shared string, so it is good only until the next install replaces
  // the list.
  return gNullAnswer ? nullptr : gAccountList.c_str();
}

const char* KS_STDCALL sendGroupMessage(const char* key, int64_t account, int64_t group,
                                        const char* text, int32_t flag) {
  std::lock_guard<std::mutex> hold(gLock);
  gSent.push_back({key ? key : "(null)", account, group, text ? text : "(null)", flag});
  return "{\"retcode\":0}";
}

std::string address(const void* f) {
  // The table holds addresses as 32-bit decimal numbers, so this works only where function
  // pointers fit in 32 bits.
  return std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f)));
}

}  // namespace

void install(const char* accountList) {
  {
    std::lock_guard<std::mutex> hold(gLock);
    gNullAnswer = accountList == nullptr;
    gAccountList = accountList ? accountList : "";
    gSent.clear();
    gListCalls = 0;
  }
  const std::string table =
      KS_GBK("{\"取框架QQ\":") + address(reinterpret_cast<const void*>(&frameAccounts)) +
      KS_GBK(",\"发送群消息\": ") + address(reinterpret_cast<const void*>(&sendGroupMessage)) + "}";
  hostApi().SetKeyAndTable("test-key", table.c_str());
}

std::vector<SentMessage> sent() {
  std::lock_guard<std::mutex> hold(gLock);
  return gSent;
}

int listCalls() {
  std::lock_guard<std::mutex> hold(gLock);
  return gListCalls;
}

}  // namespace fake_host

}  // namespace ks

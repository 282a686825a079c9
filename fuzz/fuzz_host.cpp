#include "fuzz/fuzz_host.h"

#include <cstdlib>
#include <cstring>

#include "api/host_api.h"
#include "api/host_functions.h"
#include "platform/platform.h"

namespace ks {

namespace fuzzhost {
namespace {

const char* gAnswer = nullptr;
std::vector<SentReply> gSent;
int gListCalls = 0;

// The host's functions are the host's code, not the plug-in's: the plug-in reaches them
// through a function type of its own making, so the function-type check (which compares
// the caller's type with the callee's) is off for them, as it is for any foreign code.
#if defined(__clang__)
#define KS_FOREIGN __attribute__((no_sanitize("function")))
#else
#define KS_FOREIGN
#endif

KS_FOREIGN const char* KS_STDCALL frameAccounts(const char*) {
  ++gListCalls;
  return gAnswer;
}

KS_FOREIGN const char* KS_STDCALL sendGroupMessage(const char* key, int64_t account, int64_t group,
                                                   const char* text, int32_t flag) {
  gSent.push_back({key ? key : "(null)", account, group, text ? text : "(null)", flag});
  return "{\"retcode\":0}";
}

KS_FOREIGN const char* KS_STDCALL pluginFileName(const char*) {
  return "Kestrune.so";
}

std::string address(const void* f) {
  return std::to_string(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(f)));
}

// The name the plug-in looks up for the host function called utf8: taken from the plug-in's
// own list, so the table matches however the build writes its narrow texts.
std::string entry(const char8_t* utf8, const void* f) {
  for (int i = 0; i < kHostFunctionCount; i++) {
    if (strcmp(reinterpret_cast<const char*>(kHostFunctions[i].nameUtf8),
               reinterpret_cast<const char*>(utf8)) == 0)
      return std::string("\"") + kHostFunctions[i].name + "\":" + address(f);
  }
  abort();
}

}  // namespace

void install(const char* answer) {
  gAnswer = answer;
  gSent.clear();
  gListCalls = 0;
  static const std::string table =
      "{" + entry(u8"取框架QQ", reinterpret_cast<const void*>(&frameAccounts)) + "," +
      entry(u8"发送群消息", reinterpret_cast<const void*>(&sendGroupMessage)) + "," +
      entry(u8"取插件文件名", reinterpret_cast<const void*>(&pluginFileName)) + "}";
  if (hostApi().apiTable() != table) hostApi().SetKeyAndTable(kPluginKey, table.c_str());
}

const std::vector<SentReply>& sent() {
  return gSent;
}

int listCalls() {
  return gListCalls;
}

}  // namespace fuzzhost

}  // namespace ks

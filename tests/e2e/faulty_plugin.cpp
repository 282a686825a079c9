// A deliberately faulty plug-in for the development host's own tests: a group message "crash"
// makes its group handler write through a bad pointer (in writeThroughBadPointer), "unasked"
// makes it call 输出日志 and 发送好友消息, which its manifest does not ask for, "scribble"
// makes it write into the host's record (a broken host rule), "hang" makes it wait for
// good; a plug-in message "data-folder" or "file-name" is answered with the host's answer of
// 取插件数据目录 (kept at the start) or 取插件文件名; and a private
// message asks the host for a nickname (取昵称_从缓存), which the host answers only when a stub
// is set up for it.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

#include "api/host_api.h"
#include "base/text.h"
#include "plugin/lifecycle.h"
#include "plugin/plugin.h"

namespace {

constexpr ks::PermissionRequest kPermissions[] = {
    {ks::permission::取昵称_从缓存, KS_GBK("私聊时取昵称")},
};

// An address no process maps; volatile so the write is not optimised away.
int* volatile gBadPointer = reinterpret_cast<int*>(16);

int32_t askForNickname(const ks::PrivateMessageRecord*) {
  ks::HeapText nickname = ks::hostApi().取昵称_从缓存("10001");
  return nickname.get() != nullptr && *nickname.get() != 0 ? 1 : 0;
}

// The crash, in a function of its own that the crash report's command must find.
[[gnu::noinline]] void writeThroughBadPointer() {
  *gBadPointer = 1;  // the crashing line
}

// Two host functions of the permission list the manifest does not ask for.
void callUnasked(const ks::GroupMessageRecord* record) {
  ks::HeapText logged = ks::hostApi().输出日志("unasked");
  ks::HeapText sent = ks::hostApi().发送好友消息(record->selfAccount, record->fromAccount, "hi");
}

// The host's answers about the plug-in itself, as it answered them.
char* answerAboutItself(const ks::PluginMessageRecord* record) {
  if (record->replyText != nullptr && std::strcmp(record->replyText, "data-folder") == 0)
    return ks::textCopy(ks::pluginDataDir() ? ks::pluginDataDir() : "(null)");
  if (record->replyText != nullptr && std::strcmp(record->replyText, "file-name") == 0) {
    ks::HeapText name = ks::hostApi().取插件文件名();
    return ks::textCopy(name.get() ? name.get() : "(null)");
  }
  return nullptr;
}

// Waits for what never comes.
[[noreturn]] void hang() {
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

int32_t crashOnRequest(const ks::GroupMessageRecord* record) {
  if (record->messageText == nullptr) return 0;
  if (std::strcmp(record->messageText, "crash") == 0) writeThroughBadPointer();
  if (std::strcmp(record->messageText, "unasked") == 0) callUnasked(record);
  if (std::strcmp(record->messageText, "hang") == 0) hang();
  if (std::strcmp(record->messageText, "scribble") == 0)
    const_cast<char*>(record->messageText)[0] = 'S';
  return 0;
}

}  // namespace

const ks::PluginDefinition ks::thisPlugin = {
    .identity = {.name = "Faulty",
                 .author = "tests",
                 .description = "crashes on request",
                 .version = "1",
                 .permissions = kPermissions},
    .handlers = {.group = &crashOnRequest,
                 .privateMessage = &askForNickname,
                 .pluginMessage = &answerAboutItself},
};

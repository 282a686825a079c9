#include "devhost/host_side.h"

#include <cinttypes>
#include <cstring>

#include "devhost/record_line.h"
#include "devhost/text_convert.h"
#include "platform/platform.h"

namespace {

struct HostState {
  HostSettings settings;
  std::string keyGbk;
  // The answer of each function stays valid until the same function is called again.
  std::map<std::string, std::string> keptAnswers;
  std::vector<RecordedCall> calls;
  int wrongKeys = 0;
};

HostState& state() {
  static HostState s;
  return s;
}

uint32_t word(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

int64_t wordsToInt64(uint32_t lo, uint32_t hi) {
  return static_cast<int64_t>(static_cast<uint64_t>(hi) << 32 | lo);
}

std::string textAt(uint32_t w) {
  if (w == 0) return std::string();
  return gbkToUtf8(reinterpret_cast<const char*>(static_cast<uintptr_t>(w)));
}

void checkKey(uint32_t keyWord) {
  const char* key = reinterpret_cast<const char*>(static_cast<uintptr_t>(keyWord));
  if (key == nullptr || state().keyGbk != key) {
    state().wrongKeys++;
    if (FILE* c = state().settings.console) fprintf(c, "host: WARNING: wrong plug-in key\n");
  }
}

// The answer of a function (GBK): the configured one, else the fallback; kept for the
// plug-in until the function is called again.
const char* answer(const char* nameGbk, const std::string& fallbackGbk) {
  HostState& s = state();
  std::string text = fallbackGbk;
  auto it = s.settings.answers.find(gbkToUtf8(nameGbk));
  if (it != s.settings.answers.end()) {
    if (!it->second) return nullptr;
    text = utf8ToGbk(*it->second);
  }
  std::string& kept = s.keptAnswers[nameGbk];
  kept = text;
  return kept.c_str();
}

// The account list as 取框架QQ answers it, in GBK.
std::string frameAccountsJson() {
  std::string json = "{\"QQlist\":{";
  bool first = true;
  for (const HostAccount& a : state().settings.accounts) {
    if (!first) json += ',';
    first = false;
    json += '"';
    json += std::to_string(a.number);
    json += "\":{\"收发信息\":\"";
    for (char c : utf8ToGbk(a.status)) {
      if (c == '"' || c == '\\') json += '\\';
      json += c;
    }
    json += "\"}";
  }
  return json + "}}";
}

// The console line of a call: the function's name and what follows, in UTF-8.
FILE* console() {
  return state().settings.console;
}

// ---- the host functions -------------------------------------------------------------
// Each takes the raw stack words of its arguments, so the record shows what arrived.

const char* KS_STDCALL hostLog(uint32_t key, uint32_t text, uint32_t color, uint32_t background) {
  const uint32_t w[] = {key, text, color, background};
  recordHostCall("输出日志", w, 4, {1});
  if (FILE* c = console()) fprintf(c, "host: log: %s\n", textAt(text).c_str());
  return answer("输出日志", "");
}

const char* KS_STDCALL hostSendGroupMessage(uint32_t key, uint32_t fromLo, uint32_t fromHi,
                                            uint32_t groupLo, uint32_t groupHi, uint32_t text,
                                            uint32_t flag) {
  const uint32_t w[] = {key, fromLo, fromHi, groupLo, groupHi, text, flag};
  recordHostCall("发送群消息", w, 7, {5});
  if (FILE* c = console()) {
    fprintf(c, "host: group message as %" PRId64 " to group %" PRId64 " (flag %u):\n%s\n",
            wordsToInt64(fromLo, fromHi), wordsToInt64(groupLo, groupHi), flag,
            textAt(text).c_str());
  }
  return answer("发送群消息", "");
}

const char* KS_STDCALL hostFrameAccounts(uint32_t key) {
  recordHostCall("取框架QQ", &key, 1, {});
  return answer("取框架QQ", frameAccountsJson());
}

const char* KS_STDCALL hostPluginDataDir(uint32_t key) {
  recordHostCall("取插件数据目录", &key, 1, {});
  return answer("取插件数据目录", "C:\\kestrune-host\\data\\Kestrune\\");
}

const char* KS_STDCALL hostPluginFileName(uint32_t key) {
  recordHostCall("取插件文件名", &key, 1, {});
  return answer("取插件文件名", "Kestrune.dll");
}

struct OwnFunction {
  const char* nameGbk;
  const void* address;
};

const OwnFunction kOwnFunctions[] = {
    {"输出日志", reinterpret_cast<const void*>(&hostLog)},
    {"发送群消息", reinterpret_cast<const void*>(&hostSendGroupMessage)},
    {"取框架QQ", reinterpret_cast<const void*>(&hostFrameAccounts)},
    {"取插件数据目录", reinterpret_cast<const void*>(&hostPluginDataDir)},
    {"取插件文件名", reinterpret_cast<const void*>(&hostPluginFileName)},
};

}  // namespace

std::vector<HostAccount> defaultAccounts() {
  return {{10001, reinterpret_cast<const char*>(u8"0天1时2分3秒 收0条 发0条")}};
}

void configureHost(const HostSettings& settings) {
  HostState& s = state();
  s.settings = settings;
  s.keyGbk = utf8ToGbk(settings.pluginKey);
  s.keptAnswers.clear();
  s.calls.clear();
  s.wrongKeys = 0;
}

std::string apiTableText() {
  const HostSettings& settings = state().settings;
  std::string table = "{";
  bool first = true;
  auto add = [&](const std::string& nameGbk, const void* address) {
    if (settings.absent.count(gbkToUtf8(nameGbk))) return;
    if (!first) table += ',';
    first = false;
    table += '"';
    table += nameGbk;
    table += "\":";
    table += std::to_string(word(address));
  };
  for (const OwnFunction& f : kOwnFunctions) add(f.nameGbk, f.address);
  return table + "}";
}

std::vector<std::string> stubNames() {
  return {};
}

const std::vector<RecordedCall>& hostCalls() {
  return state().calls;
}
int wrongKeyCount() {
  return state().wrongKeys;
}

void recordHostCall(const char* nameGbk, const uint32_t* words, int count,
                    const std::vector<int>& textWords) {
  HostState& s = state();
  RecordedCall call;
  call.name = gbkToUtf8(nameGbk);
  call.words.assign(words, words + count);
  // The key is always a text; then the words the function knows to be texts.
  std::vector<int> texts = {0};
  texts.insert(texts.end(), textWords.begin(), textWords.end());
  for (int i : texts) {
    if (i < count && words[i] != 0) call.texts[i] = textAt(words[i]);
  }
  if (FILE* r = s.settings.record) {
    std::string line = formatRecordLine(call);
    line += '\n';
    fputs(line.c_str(), r);
    fflush(r);
  }
  s.calls.push_back(std::move(call));
  if (count > 0) checkKey(words[0]);
}

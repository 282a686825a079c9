#include "devhost/host_side.h"

#include <cinttypes>
#include <cstring>
#include <memory>

#include "api/host_functions.h"
#include "base/gbk_literal.h"
#include "devhost/call_arguments.h"
#include "devhost/console.h"
#include "devhost/host_names.h"
#include "devhost/moved_clock.h"
#include "devhost/record_line.h"
#include "devhost/stub_table.h"
#include "devhost/text_convert.h"
#include "host/clock_link.h"
#include "host/permissions.h"
#include "platform/gbk.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

struct HostState {
  HostSettings settings;
  std::string keyGbk;
  // The answer of each function stays valid until the same function is called again.
  std::map<std::string, std::string> keptAnswers;
  std::vector<RecordedCall> calls;
  int wrongKeys = 0;
  std::vector<std::string> unanswered;
  int unansweredCalls = 0;
  std::unique_ptr<StubTable> stubs;
  std::vector<std::pair<std::string, uint32_t>> stubEntries;
  bool manifestRead = false;        // the permission check applies from the first handshake
  std::set<std::string> requested;  // the last manifest's permission names
  std::string callSite;
  std::set<std::string> refusalsShown;  // function and call site of each line printed
  int refusedCalls = 0;
  CallObserver observer = nullptr;
};

HostState& state() {
  static HostState s;
  return s;
}

uint32_t word(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

std::string utf8At(uint32_t w) {
  if (w == 0) return std::string();
  return gbkToUtf8(reinterpret_cast<const char*>(static_cast<uintptr_t>(w)));
}

void checkKey(uint32_t keyWord) {
  const char* key = reinterpret_cast<const char*>(static_cast<uintptr_t>(keyWord));
  if (key == nullptr || state().keyGbk != key) {
    state().wrongKeys++;
    print(state().settings.console, "host: WARNING: wrong plug-in key\n");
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

// A GBK text as the inside of a JSON string: " and \\ escaped, control characters as \\u00XX.
// A double-byte character is copied whole, so a second byte 5C is not taken for \\.
std::string jsonStringBody(const std::string& gbk) {
  std::string out;
  for (size_t i = 0; i < gbk.size(); i++) {
    const auto c = static_cast<unsigned char>(gbk[i]);
    if (ks::gbk::charLength(gbk.data(), i, gbk.size()) == 2) {
      out += gbk.substr(i++, 2);
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char u[8];
      snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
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
    json += KS_GBK("\":{\"收发信息\":\"");
    json += jsonStringBody(utf8ToGbk(a.status));
    json += "\"}";
  }
  return json + "}}";
}

// Where the host prints its console lines (what the plug-in sent, notes on stubs); null for
// nowhere.
FILE* consoleStream() {
  return state().settings.console;
}

// The permission list's names in UTF-8.
const std::set<std::string>& permissionList() {
  static const std::set<std::string> names = [] {
    std::set<std::string> out;
    for (int32_t i = 1; i <= kPermissionCount; i++) out.insert(gbkToUtf8(permissionName(i)));
    return out;
  }();
  return names;
}

// Whether the call of the function may go ahead (setRequestedPermissions); a refusal is
// counted and, once per function and call site, explained.
bool permitted(const std::string& nameUtf8) {
  HostState& s = state();
  if (!s.manifestRead || !needsPermission(nameUtf8) || s.requested.count(nameUtf8) > 0 ||
      s.settings.allowUnrequested.count(nameUtf8) > 0) {
    return true;
  }
  s.refusedCalls++;
  if (!s.refusalsShown.insert(nameUtf8 + '\n' + s.callSite).second) return false;
  const char* n = nameUtf8.c_str();
  print(s.settings.errors,
        "kestrune-host: REFUSED: the plug-in called %s %s, which its manifest does not ask "
        "permission for; the host refuses the call (it answered as an absent function: 0 or an "
        "empty text). The permission entry that allows it: {ks::permission::%s, KS_GBK(\"why "
        "it calls %s\")} in the identity's permissions; a scenario may allow the call with the "
        "script line \"allow-unrequested %s\" (--allow-unrequested %s)\n",
        n, s.callSite.c_str(), n, n, n, n);
  return false;
}

// ---- the host functions -------------------------------------------------------------
// Each takes the raw stack words of its arguments, so the record shows what arrived.

const char* KS_STDCALL hostLog(uint32_t key, uint32_t text, uint32_t color, uint32_t background) {
  auto lock = lockHostCalls();
  const uint32_t w[] = {key, text, color, background};
  const RecordedCall& call = recordHostCall(KS_GBK("输出日志"), w, 4, {1});
  if (!permitted(call.name)) return nullptr;
  print(consoleStream(), "host: log: %s\n", call.textAt(1).c_str());
  return answer(KS_GBK("输出日志"), "");
}

const char* KS_STDCALL hostSendGroupMessage(uint32_t key, uint32_t fromLo, uint32_t fromHi,
                                            uint32_t groupLo, uint32_t groupHi, uint32_t text,
                                            uint32_t flag) {
  auto lock = lockHostCalls();
  const uint32_t w[] = {key, fromLo, fromHi, groupLo, groupHi, text, flag};
  const RecordedCall& call = recordHostCall(KS_GBK("发送群消息"), w, 7, {5});
  if (!permitted(call.name)) return nullptr;
  print(consoleStream(), "host: group message as %" PRId64 " to group %" PRId64 " (flag %u):\n%s\n",
        call.int64At(1), call.int64At(3), flag, call.textAt(5).c_str());
  return answer(KS_GBK("发送群消息"), "");
}

const char* KS_STDCALL hostFrameAccounts(uint32_t key) {
  auto lock = lockHostCalls();
  if (!permitted(recordHostCall(KS_GBK("取框架QQ"), &key, 1, {}).name)) return nullptr;
  return answer(KS_GBK("取框架QQ"), frameAccountsJson());
}

const char* KS_STDCALL hostPluginDataDir(uint32_t key) {
  auto lock = lockHostCalls();
  if (!permitted(recordHostCall(KS_GBK("取插件数据目录"), &key, 1, {}).name)) return nullptr;
  return answer(KS_GBK("取插件数据目录"), "C:\\kestrune-host\\data\\Kestrune\\");
}

const char* KS_STDCALL hostPluginFileName(uint32_t key) {
  auto lock = lockHostCalls();
  if (!permitted(recordHostCall(KS_GBK("取插件文件名"), &key, 1, {}).name)) return nullptr;
  return answer(KS_GBK("取插件文件名"), "Kestrune.dll");
}

struct AnsweredFunction {
  const char* nameGbk;
  const void* address;
};

const AnsweredFunction kAnsweredFunctions[] = {
    {KS_GBK("输出日志"), reinterpret_cast<const void*>(&hostLog)},
    {KS_GBK("发送群消息"), reinterpret_cast<const void*>(&hostSendGroupMessage)},
    {KS_GBK("取框架QQ"), reinterpret_cast<const void*>(&hostFrameAccounts)},
    {KS_GBK("取插件数据目录"), reinterpret_cast<const void*>(&hostPluginDataDir)},
    {KS_GBK("取插件文件名"), reinterpret_cast<const void*>(&hostPluginFileName)},
};

// The stack words of a host function whose method passes its arguments as they are: the key,
// then each argument. Words that point to texts go to textWords.
int wordsOf(const HostFunctionInfo& f, std::vector<int>* textWords) {
  std::vector<ArgumentSlot> slots = argumentsOfKinds(f.kinds);
  for (const ArgumentSlot& s : slots) {
    if (s.kind == ArgumentKind::kText) textWords->push_back(s.word);
  }
  return wordCount(slots);
}

// A call of a watched function: the first one names the function and the line that would
// answer it.
void noteUnanswered(const std::string& nameUtf8) {
  HostState& s = state();
  s.unansweredCalls++;
  for (const std::string& n : s.unanswered)
    if (n == nameUtf8) return;
  s.unanswered.push_back(nameUtf8);
  print(s.settings.errors,
        "kestrune-host: the plug-in called %s, which this host does not answer (the plug-in got "
        "0 or an empty text); to answer it add the script line \"stub %s\" (--stub %s), with "
        "\"answer %s=VALUE\" for its answer\n",
        nameUtf8.c_str(), nameUtf8.c_str(), nameUtf8.c_str(), nameUtf8.c_str());
}

bool isAnsweredFunction(const std::string& nameGbk) {
  for (const AnsweredFunction& f : kAnsweredFunctions) {
    if (nameGbk == f.nameGbk) return true;
  }
  return false;
}

// Adds the recording stubs the settings ask for; each call becomes a record like the own
// functions' calls.
void addStubs(StubTable* table, std::vector<std::pair<std::string, uint32_t>>* entries) {
  const HostSettings& settings = state().settings;
  bool all = settings.stubs.count("*") > 0;
  for (int i = 0; i < kHostFunctionCount; i++) {
    const HostFunctionInfo& f = kHostFunctions[i];
    std::string nameUtf8 = reinterpret_cast<const char*>(f.nameUtf8);
    std::string result = f.result;
    if (!canBeStub(f) || isAnsweredFunction(f.name)) continue;
    if (settings.absent.count(nameUtf8)) continue;
    const bool stubbed = all || settings.stubs.count(nameUtf8) > 0;
    if (!stubbed && !settings.recordUnanswered) continue;
    std::vector<int> textWords;
    int words = wordsOf(f, &textWords);
    RecordingStub* stub = table->add(f.name, words);
    if (stub == nullptr) {
      if (stubbed) print(consoleStream(), "host: no stub left for %s\n", nameUtf8.c_str());
      continue;
    }
    std::string nameGbk = f.name;
    if (!stubbed) {
      stub->onCallAdmitting([nameGbk, nameUtf8, words, textWords](const uint32_t* w) {
        auto lock = lockHostCalls();
        recordHostCall(nameGbk.c_str(), w, words, textWords);
        if (!permitted(nameUtf8)) return false;
        noteUnanswered(nameUtf8);
        return true;
      });
      entries->emplace_back(nameGbk, stub->address());
      continue;
    }
    stub->onCallAdmitting([nameGbk, nameUtf8, words, textWords](const uint32_t* w) {
      auto lock = lockHostCalls();
      recordHostCall(nameGbk.c_str(), w, words, textWords);
      return permitted(nameUtf8);
    });
    auto it = settings.answers.find(nameUtf8);
    if (result == "t") {
      if (it != settings.answers.end() && !it->second) {
        stub->answerNullText();
      } else {
        stub->answerText(it != settings.answers.end() ? utf8ToGbk(*it->second) : std::string());
      }
    } else if (it != settings.answers.end() && it->second) {
      stub->answer(static_cast<uint64_t>(strtoll(it->second->c_str(), nullptr, 0)));
    }
    entries->emplace_back(nameGbk, stub->address());
  }
}

}  // namespace

bool hostAnswers(const std::string& nameUtf8) {
  return isAnsweredFunction(utf8ToGbk(nameUtf8));
}

std::vector<std::string> answeredFunctionNames() {
  std::vector<std::string> names;
  for (const AnsweredFunction& f : kAnsweredFunctions) names.push_back(gbkToUtf8(f.nameGbk));
  return names;
}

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
  s.unanswered.clear();
  s.unansweredCalls = 0;
  s.stubs.reset();
  s.stubEntries.clear();
  s.manifestRead = false;
  s.requested.clear();
  s.callSite.clear();
  s.refusalsShown.clear();
  s.refusedCalls = 0;
}

void setRequestedPermissions(const std::vector<std::string>& names) {
  state().manifestRead = true;
  state().requested = std::set<std::string>(names.begin(), names.end());
}

void setCallSite(const std::string& where) {
  state().callSite = where;
}

bool needsPermission(const std::string& nameUtf8) {
  return permissionList().count(nameUtf8) > 0;
}

int refusedCallCount() {
  return state().refusedCalls;
}

std::string hostTableText() {
  HostState& s = state();
  std::vector<std::pair<std::string, uint32_t>> entries;
  for (const AnsweredFunction& f : kAnsweredFunctions) {
    if (!s.settings.absent.count(gbkToUtf8(f.nameGbk))) {
      entries.emplace_back(f.nameGbk, word(f.address));
    }
  }
  if ((!s.settings.stubs.empty() || s.settings.recordUnanswered) && s.stubs == nullptr) {
    s.stubs = std::make_unique<StubTable>();
    addStubs(s.stubs.get(), &s.stubEntries);
  }
  entries.insert(entries.end(), s.stubEntries.begin(), s.stubEntries.end());
  if (s.settings.offerClock) entries.emplace_back(kClockLinkName, word(clockLinkForPlugin()));
  return apiTableText(entries);
}

const std::vector<RecordedCall>& hostCalls() {
  return state().calls;
}
int wrongKeyCount() {
  return state().wrongKeys;
}
const std::vector<std::string>& unansweredFunctions() {
  return state().unanswered;
}
int unansweredCallCount() {
  return state().unansweredCalls;
}

const RecordedCall& recordHostCall(const char* nameGbk, const uint32_t* words, int count,
                                   const std::vector<int>& textWords) {
  HostState& s = state();
  RecordedCall call;
  call.name = gbkToUtf8(nameGbk);
  call.words.assign(words, words + count);
  // The key is always a text; then the words the function knows to be texts.
  std::vector<int> texts = {0};
  texts.insert(texts.end(), textWords.begin(), textWords.end());
  for (int i : texts) {
    if (i < count && words[i] != 0) call.texts[i] = utf8At(words[i]);
  }
  if (FILE* r = s.settings.record) {
    std::string line = formatRecordLine(call);
    line += '\n';
    if (r == stdout) {
      writeText(r, line);  // among the console lines, with their line ends
    } else {
      fputs(line.c_str(), r);
      fflush(r);
    }
  }
  s.calls.push_back(std::move(call));
  if (count > 0) checkKey(words[0]);
  if (s.observer != nullptr) s.observer(s.calls.back());
  return s.calls.back();
}

std::unique_lock<std::recursive_mutex> lockHostCalls() {
  static std::recursive_mutex callLock;
  return std::unique_lock<std::recursive_mutex>(callLock);
}

void setCallObserver(CallObserver observer) {
  state().observer = observer;
}

}  // namespace devhost

}  // namespace ks

// The host side of the development host: the host functions it offers the plug-in, the API
// table text that lists them, and the record of every call. State is process-wide (host
// functions are plain stdcall routines); configure it before loading the plug-in. The plug-in
// may call from any thread (lockHostCalls); configure and read it from the host's thread.
// Each call is recorded, and with --record FILE written as a record line
// (devhost/record_line.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "devhost/record_line.h"

namespace ks {

namespace devhost {

struct HostAccount {
  int64_t number = 0;
  std::string status;  // its 收发信息 text, UTF-8; begins with the running time and a space
};

struct HostSettings {
  std::string pluginKey = "kestrune-dev-key";  // UTF-8
  std::vector<HostAccount> accounts;           // the answer of 取框架QQ
  // Answers by host-function name (UTF-8); nullopt makes the function answer a null pointer.
  // An answer for 取框架QQ replaces the account list.
  std::map<std::string, std::optional<std::string>> answers;
  std::set<std::string> absent;  // functions left out of the API table
  // Further host functions offered as recording stubs (names UTF-8); "*" offers them all.
  // Only functions whose methods pass their arguments unchanged can be stubs: their stack
  // words follow from the argument kinds. A stub answers its entry in answers (a text, or a
  // number for boolean and integer results), else an empty text or 0.
  std::set<std::string> stubs;
  // Every other function that could be a stub is offered as a recorder: it records the call
  // like a stub, answers 0 (what the plug-in gets for a function the table lacks) and names
  // the function and its stub line on `errors` the first time. false leaves them out.
  bool recordUnanswered = true;
  // Functions of the permission list the plug-in may call without asking (UTF-8 names).
  std::set<std::string> allowUnrequested;
  // Whether the API table lists the moved clock's link (kClockLinkName, devhost/moved_clock.h);
  // the program always does (finishOptions), a test of its own table may leave it out.
  bool offerClock = false;
  FILE* console = stdout;  // human-readable lines; null for none
  FILE* errors = stderr;   // the notes on unanswered functions; null for none
  FILE* record = nullptr;  // record lines; null for none
};

// The default account list: one account whose 收发信息 starts with a running time.
std::vector<HostAccount> defaultAccounts();

// Whether the host answers the function (UTF-8 name) itself: 输出日志, 发送群消息, 取框架QQ,
// 取插件数据目录 and 取插件文件名.
bool hostAnswers(const std::string& nameUtf8);

// The names (UTF-8) of the functions the host answers itself, in the API table's order.
std::vector<std::string> answeredFunctionNames();

// Replaces the host's settings and forgets earlier calls.
void configureHost(const HostSettings& settings);
// The API table text (GBK) that lists every offered function with its address. The stubs
// are made on the first call after configureHost and live until the next configureHost.
std::string hostTableText();

// Every host call since configureHost, in order; and those whose first word was not the
// plug-in key.
const std::vector<RecordedCall>& hostCalls();
int wrongKeyCount();
// The functions the plug-in called that the host does not answer (UTF-8, in the order of
// their first call), and how many such calls there were.
const std::vector<std::string>& unansweredFunctions();
int unansweredCallCount();

// The permission check, as the host applies it: once a manifest was read, a call of a
// function that the permission list names (host/permissions.h) but the manifest does not
// request, and allowUnrequested does not name, is refused: it answers as a function the
// table lacks (0, a null text), the own functions do nothing, and the first such call of a
// function in each call site prints the function, the call site and the permission entry
// that would allow it. The requested names (UTF-8) are those of the last manifest.
void setRequestedPermissions(const std::vector<std::string>& names);
// Where the plug-in's next calls come from, for those lines: "in EXPORT, the event ..." (UTF-8).
void setCallSite(const std::string& where);
// Whether the function (UTF-8) needs a request in the manifest: the permission list names it.
bool needsPermission(const std::string& nameUtf8);
// The calls refused so far.
int refusedCallCount();

// Every host call the plug-in makes comes here, the host's own functions and the stubs
// alike: counts the call, writes its record line (when recording) and checks its key word.
// nameGbk is the function's name as the API table gives it; textWords lists the words
// (besides the key, word 0) that point to texts. Returns the record, valid until the next
// call.
const RecordedCall& recordHostCall(const char* nameGbk, const uint32_t* words, int count,
                                   const std::vector<int>& textWords);

// The plug-in may call from any thread (its timers and jobs): each host call runs under this
// lock, and whoever reads hostCalls() while the plug-in may call holds it.
std::unique_lock<std::recursive_mutex> lockHostCalls();
// Runs for every host call once it is recorded, under the lock (null: nothing).
using CallObserver = void (*)(const RecordedCall& call);
void setCallObserver(CallObserver observer);

}  // namespace devhost

}  // namespace ks

#include "devhost/devhost.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "devhost/host_side.h"
#include "devhost/plugin_library.h"
#include "devhost/text_convert.h"
#include "platform/gbk.h"

namespace {

const char kUsage[] =
    R"(usage: kestrune-host [options] PLUGIN [events...]

Plays the host for the Kestrune plug-in PLUGIN (Kestrune.dll, or Kestrune.so in the Linux
build): loads it, calls 初始化 with an API table of this program's own host functions and
prints a summary of the manifest, calls _AppStart, delivers the events in the order given
and prints what the plug-in sends back through the host functions. Events are delivered
through the entry addresses the manifest lists, as the host does. Texts on the command
line are UTF-8 and may hold \uXXXX, \r, \n, \t and \\; output is UTF-8.

Events:
  --group FROM SELF GROUP TEXT  group message (_OnGroup): sender FROM, receiving account
                                SELF, group number GROUP
  --private FROM SELF TEXT      private message (_OnPrivate)
  --guild TEXT                  guild message (_OnGuildPush)
  --event TYPE TEXT             system event (_OnEvent) of type TYPE
  --plugin-message TEXT         plug-in message (_OnPluginMessage), TEXT as its fourth text;
                                prints the reply
  --ticket TEXT                 _GetTicket; prints the reply
  --phone-code TEXT             _GetPhoneVefCode; prints the reply
  --app-end, --app-unload, --control-panel   call that export
  --init                        call 初始化 again (a new handshake)
  --wait SECONDS                let the host run SECONDS before the next event (so the
                                status reply has a host running time to show)

Host:
  --key TEXT                    plug-in key given to 初始化 (default kestrune-dev-key)
  --init-null                   call 初始化 with two null pointers instead
  --account NUMBER[=STATUS]     a logged-in account in the answer of 取框架QQ, with STATUS
                                as its 收发信息 (repeatable; default one account:
                                10001=0天1时2分3秒 收0条 发0条)
  --answer NAME=TEXT            host function NAME answers TEXT (for 取框架QQ: the whole
                                answer instead of the account list)
  --null-answer NAME            host function NAME answers a null pointer
  --absent NAME                 leave host function NAME out of the API table
  --stub NAME                   also offer host function NAME as a recording stub: it
                                records its words and answers its --answer text (a number
                                for boolean and integer results), else an empty text or 0;
                                only functions whose methods pass their arguments unchanged
                                (their words follow from the argument kinds)
  --stub-all                    offer every such host function as a stub
  --no-start                    do not call _AppStart
  --record FILE                 write one record line per host call to FILE (- = stdout)
  --manifest FILE               write the manifest text, converted to UTF-8, to FILE
  --quiet                       print only record lines sent to stdout and errors
  --help                        this text

Own host functions: 输出日志, 发送群消息, 取框架QQ, 取插件数据目录, 取插件文件名. Every other host
function is absent from the API table unless offered as a stub; --absent removes any.

Record lines, one per host call, fields separated by TAB:
  NAME  WORDS  [INDEX=TEXT]...
NAME is the host function (UTF-8); WORDS the raw 32-bit argument words it received,
8 lowercase hex digits each, separated by single spaces, the plug-in key's word first; a
64-bit argument is two words, low word first. Each INDEX=TEXT names a word (0-based) that
points to a text and gives the text in UTF-8 with \ TAB LF CR written as \\ \t \n \r; word 0
(the key) always has one. Example:
  发送群消息	0804c1a0 00002711 00000000 00004e21 00000000 0804d2b0 00000000	0=kestrune-dev-key	5=...

Console lines: "manifest: KEY=VALUE" (appname, appv, sdkv, author, describe, each entry
address with the export found there, permissions=COUNT), "EXPORT: RESULT" for each call,
and "host: ..." for what the plug-in sent (group messages, logs).

Exit status: 0 done; 1 bad command line; 2 the library is missing, cannot be loaded or lacks
an export; 3 the plug-in broke a host rule (a manifest address that is not the export, a
host call without the plug-in key, a changed event record).
)";

struct Event {
  std::string kind;
  std::vector<std::string> args;
};

struct Options {
  HostSettings host;
  std::string pluginPath;
  std::vector<Event> events;
  bool accountsGiven = false;
  bool start = true;
  bool initNull = false;
  bool quiet = false;
  std::string recordPath;
  std::string manifestPath;
};

// Events and the number of arguments each takes.
struct EventKind {
  const char* option;
  int arguments;
};
const EventKind kEvents[] = {
    {"--group", 4},          {"--private", 3},       {"--guild", 1},      {"--event", 2},
    {"--plugin-message", 1}, {"--ticket", 1},        {"--phone-code", 1}, {"--app-end", 0},
    {"--app-unload", 0},     {"--control-panel", 0}, {"--init", 0},       {"--wait", 1},
};

bool parseInt64(const std::string& s, int64_t* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long x = strtoll(s.c_str(), &end, 10);
  if (*end != 0) return false;
  *v = x;
  return true;
}

// Parses the command line; false with a message on a bad one.
bool parseOptions(int argc, const char* const* argv, Options* o, std::string* error, bool* help) {
  o->host.accounts.clear();
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) {
        *error = a + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      *help = true;
      return true;
    }
    const EventKind* ev = nullptr;
    for (const EventKind& k : kEvents) {
      if (a == k.option) ev = &k;
    }
    if (ev != nullptr) {
      if (i + ev->arguments >= argc) {
        *error = a + " needs " + std::to_string(ev->arguments) + " argument(s)";
        return false;
      }
      Event e{a.substr(2), {}};
      for (int k = 0; k < ev->arguments; k++) e.args.push_back(unescapeArgument(argv[++i]));
      o->events.push_back(e);
    } else if (a == "--key") {
      if (!value(&v)) return false;
      o->host.pluginKey = unescapeArgument(v);
    } else if (a == "--account") {
      if (!value(&v)) return false;
      size_t eq = v.find('=');
      HostAccount acc;
      if (!parseInt64(v.substr(0, eq), &acc.number)) {
        *error = "--account needs a number: " + v;
        return false;
      }
      acc.status = eq == std::string::npos ? defaultAccounts()[0].status
                                           : unescapeArgument(v.substr(eq + 1));
      o->host.accounts.push_back(acc);
      o->accountsGiven = true;
    } else if (a == "--answer") {
      if (!value(&v)) return false;
      size_t eq = v.find('=');
      if (eq == std::string::npos || eq == 0) {
        *error = "--answer needs NAME=TEXT: " + v;
        return false;
      }
      o->host.answers[v.substr(0, eq)] = unescapeArgument(v.substr(eq + 1));
    } else if (a == "--null-answer") {
      if (!value(&v)) return false;
      o->host.answers[v] = std::nullopt;
    } else if (a == "--absent") {
      if (!value(&v)) return false;
      o->host.absent.insert(v);
    } else if (a == "--stub") {
      if (!value(&v)) return false;
      o->host.stubs.insert(v);
    } else if (a == "--stub-all") {
      o->host.stubs.insert("*");
    } else if (a == "--no-start") {
      o->start = false;
    } else if (a == "--init-null") {
      o->initNull = true;
    } else if (a == "--record") {
      if (!value(&o->recordPath)) return false;
    } else if (a == "--manifest") {
      if (!value(&o->manifestPath)) return false;
    } else if (a == "--quiet") {
      o->quiet = true;
    } else if (a.size() > 1 && a[0] == '-') {
      *error = "unknown option " + a;
      return false;
    } else if (o->pluginPath.empty()) {
      o->pluginPath = a;
    } else {
      *error = "unexpected argument " + a + " (one plug-in path only)";
      return false;
    }
  }
  if (o->pluginPath.empty()) {
    *error = "no plug-in library given";
    return false;
  }
  if (!o->accountsGiven) o->host.accounts = defaultAccounts();
  return true;
}

// A reply of the plug-in for the console: the text in quotes, or null.
std::string quotedOrNull(const char* gbk) {
  if (gbk == nullptr) return "null";
  std::string q(1, '"');
  q += gbkToUtf8(gbk);
  q += '"';
  return q;
}

// ---- the manifest summary --------------------------------------------------------------

// The raw (still escaped) value of the string member key, or "" when it is missing.
std::string stringMember(const std::string& m, const std::string& key) {
  std::string pattern = "\"" + key + "\":\"";
  size_t at = m.find(pattern);
  if (at == std::string::npos) return std::string();
  size_t begin = at + pattern.size(), i = begin;
  while (i < m.size() && m[i] != '"')
    i += m[i] == '\\' ? 2 : ks::gbk::charLength(m.data(), i, m.size());
  return m.substr(begin, i - begin);
}

bool numberMember(const std::string& m, const std::string& key, int32_t* v) {
  std::string pattern = "\"" + key + "\":";
  size_t at = m.find(pattern);
  if (at == std::string::npos) return false;
  *v = static_cast<int32_t>(strtoll(m.c_str() + at + pattern.size(), nullptr, 10));
  return true;
}

int permissionCount(const std::string& m) {
  size_t at = m.find("\"needapilist\":{");
  int n = 0;
  for (; at != std::string::npos; at = m.find(":{\"desc\":\"", at + 1)) n++;
  return n - 1;
}

const char* const kEntryKeys[] = {"getticketaddres", "getvefcodeaddres", "useproaddres",
                                  "banproaddres",    "unitproaddres",    "setproaddres",
                                  "friendmsaddres",  "groupmsaddres",    "ChannelFunc",
                                  "eventmsaddres",   "PmDealFunc"};

class Run {
 public:
  explicit Run(Options& o) : o_(o) {}

  int execute() {
    std::string error;
    if (!lib_.load(o_.pluginPath, &error)) {
      fprintf(stderr, "kestrune-host: %s\n", error.c_str());
      return 2;
    }
    say("plugin: %s\n", o_.pluginPath.c_str());
    handshake();
    if (o_.start)
      say("_AppStart: %d\n", entry<NoArgumentFn>("useproaddres", lib_.exports().appStart)());
    for (const Event& e : o_.events) deliver(e);
    lib_.unload();
    if (wrongKeyCount() > 0) fault("%d host call(s) without the plug-in key\n", wrongKeyCount());
    return faults_ ? 3 : 0;
  }

 private:
  template <class... A>
  void say(const char* format, A... args) {
    if (!o_.quiet) printf(format, args...);
    if (!o_.quiet) fflush(stdout);
  }
  template <class... A>
  void fault(const char* format, A... args) {
    faults_++;
    fprintf(stderr, "kestrune-host: FAULT: ");
    fprintf(stderr, format, args...);
  }

  void handshake() {
    std::string table = apiTableText();
    std::string key = utf8ToGbk(o_.host.pluginKey);
    const char* m = o_.initNull ? lib_.exports().initialize(nullptr, nullptr)
                                : lib_.exports().initialize(table.c_str(), key.c_str());
    manifest_ = m ? m : "";
    std::string utf8 = gbkToUtf8(manifest_);
    if (!o_.manifestPath.empty()) {
      if (FILE* f = fopen(o_.manifestPath.c_str(), "wb")) {
        fwrite(utf8.data(), 1, utf8.size(), f);
        fclose(f);
      } else {
        fprintf(stderr, "kestrune-host: cannot write %s\n", o_.manifestPath.c_str());
      }
    }
    for (const char* k : {"appname", "appv", "sdkv", "author", "describe"}) {
      say("manifest: %s=%s\n", k, gbkToUtf8(stringMember(manifest_, k)).c_str());
    }
    for (const char* k : kEntryKeys) {
      int32_t address = 0;
      if (!numberMember(manifest_, k, &address)) fault("manifest has no %s\n", k);
      std::string at = lib_.exportAt(address);
      say("manifest: %s=%" PRId32 "%s%s\n", k, address, at.empty() ? "" : " ", at.c_str());
      if (address != 0 && at.empty())
        fault("manifest %s=%" PRId32 " is not an export\n", k, address);
    }
    say("manifest: permissions=%d\n", permissionCount(manifest_));
  }

  // The routine the host calls for an event: the manifest's address when it lists one that
  // is this export, else the export itself.
  template <class F>
  F entry(const char* key, F exported) {
    int32_t address = 0;
    numberMember(manifest_, key, &address);
    if (address == 0) return exported;
    if (address != static_cast<int32_t>(reinterpret_cast<uintptr_t>(exported))) {
      fault("manifest %s does not point to its export\n", key);
      return exported;
    }
    return reinterpret_cast<F>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
  }

  // Calls an event export and checks that it left the host's record, its texts (held in
  // texts, which the record points into) and the byte block alone.
  template <class R>
  int32_t callWithRecord(const char* exportName, RecordFn f, const R& record,
                         const std::vector<std::string>& texts) {
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    std::vector<unsigned char> before(p, p + sizeof(R));
    std::vector<std::string> textsBefore;
    for (const std::string& t : texts) textsBefore.emplace_back(t.data(), t.size() + 1);
    int32_t result = f(&record);
    if (memcmp(before.data(), p, sizeof(R)) != 0) {
      fault("%s changed the host's record\n", exportName);
    }
    for (size_t i = 0; i < texts.size(); i++) {
      if (memcmp(textsBefore[i].data(), texts[i].data(), texts[i].size() + 1) != 0) {
        fault("%s changed a text of the host's record\n", exportName);
      }
    }
    if (emptyBlock_.one != 1 || emptyBlock_.length != 0) {
      fault("%s changed the host's byte block\n", exportName);
    }
    return result;
  }

  void deliver(const Event& e) {
    const PluginExports& x = lib_.exports();
    if (e.kind == "group") {
      int64_t from = 0, self = 0, group = 0;
      if (!parseInt64(e.args[0], &from) || !parseInt64(e.args[1], &self) ||
          !parseInt64(e.args[2], &group)) {
        fprintf(stderr, "kestrune-host: --group needs three numbers\n");
        faults_++;
        return;
      }
      std::vector<std::string> texts = {utf8ToGbk(e.args[3]), "", ""};
      GroupMessageRecord r{};
      r.fromAccount = from;
      r.selfAccount = self;
      r.groupNumber = group;
      r.messageText = texts[0].c_str();
      r.text32 = texts[1].c_str();
      r.text72 = texts[2].c_str();
      r.block100 = &emptyBlock_;
      int32_t result =
          callWithRecord("_OnGroup", entry<RecordFn>("groupmsaddres", x.onGroup), r, texts);
      say("_OnGroup: %d\n", result);
    } else if (e.kind == "private") {
      int64_t from = 0, self = 0;
      parseInt64(e.args[0], &from);
      parseInt64(e.args[1], &self);
      std::vector<std::string> texts = {utf8ToGbk(e.args[2])};
      PrivateMessageRecord r{};
      r.account0 = from;
      r.account8 = self;
      r.text68 = texts[0].c_str();
      r.block92 = &emptyBlock_;
      say("_OnPrivate: %d\n",
          callWithRecord("_OnPrivate", entry<RecordFn>("friendmsaddres", x.onPrivate), r, texts));
    } else if (e.kind == "guild") {
      std::vector<std::string> texts = {utf8ToGbk(e.args[0])};
      GuildMessageRecord r{};
      r.text56 = texts[0].c_str();
      say("_OnGuildPush: %d\n",
          callWithRecord("_OnGuildPush", entry<RecordFn>("ChannelFunc", x.onGuildPush), r, texts));
    } else if (e.kind == "event") {
      int64_t type = 0;
      parseInt64(e.args[0], &type);
      std::vector<std::string> texts = {utf8ToGbk(e.args[1])};
      EventRecord r{};
      r.eventType = static_cast<int32_t>(type);
      r.text44 = texts[0].c_str();
      say("_OnEvent: %d\n",
          callWithRecord("_OnEvent", entry<RecordFn>("eventmsaddres", x.onEvent), r, texts));
    } else if (e.kind == "plugin-message") {
      std::string text = utf8ToGbk(e.args[0]);
      PluginMessageRecord r{"", "", "", text.c_str()};
      const char* reply = x.onPluginMessage(&r);
      say("_OnPluginMessage: %s\n", quotedOrNull(reply).c_str());
    } else if (e.kind == "ticket" || e.kind == "phone-code") {
      std::string text = utf8ToGbk(e.args[0]);
      bool ticket = e.kind == "ticket";
      const char* reply = (ticket ? x.getTicket : x.getPhoneVefCode)(0, 0, text.c_str());
      say("%s: %s\n", ticket ? "_GetTicket" : "_GetPhoneVefCode", quotedOrNull(reply).c_str());
    } else if (e.kind == "app-end") {
      say("_AppEnd: %d\n", entry<NoArgumentFn>("banproaddres", x.appEnd)());
    } else if (e.kind == "app-unload") {
      say("_AppUnload: %d\n", entry<NoArgumentFn>("unitproaddres", x.appUnload)());
    } else if (e.kind == "control-panel") {
      say("_ControlPanel: %d\n", entry<NoArgumentFn>("setproaddres", x.controlPanel)());
    } else if (e.kind == "init") {
      handshake();
    } else if (e.kind == "wait") {
      int64_t seconds = 0;
      if (!parseInt64(e.args[0], &seconds) || seconds < 0) {
        fprintf(stderr, "kestrune-host: --wait needs a number of seconds\n");
        faults_++;
        return;
      }
      std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }
  }

  Options& o_;
  PluginLibrary lib_;
  std::string manifest_;
  int faults_ = 0;
  ByteBlock emptyBlock_ = {1, 0};  // the byte block the host's records point to
};

}  // namespace

const char* devhostUsage() {
  return kUsage;
}

int devhostMain(int argc, const char* const* argv) {
  Options o;
  std::string error;
  bool help = false;
  if (!parseOptions(argc, argv, &o, &error, &help)) {
    fprintf(stderr, "kestrune-host: %s (see --help)\n", error.c_str());
    return 1;
  }
  if (help) {
    fputs(gbkToUtf8(kUsage).c_str(), stdout);
    return 0;
  }
  FILE* record = nullptr;
  if (o.recordPath == "-") {
    record = stdout;
  } else if (!o.recordPath.empty()) {
    record = fopen(o.recordPath.c_str(), "wb");
    if (record == nullptr) {
      fprintf(stderr, "kestrune-host: cannot write %s\n", o.recordPath.c_str());
      return 1;
    }
  }
  o.host.record = record;
  o.host.console = o.quiet ? nullptr : stdout;
  configureHost(o.host);
  int status = Run(o).execute();
  if (record != nullptr && record != stdout) fclose(record);
  HostSettings none;
  none.console = nullptr;
  configureHost(none);
  return status;
}

#include "devhost/run.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

#include "base/gbk_literal.h"
#include "devhost/call_arguments.h"
#include "devhost/console.h"
#include "devhost/crash_origin.h"
#include "devhost/exit_codes.h"
#include "devhost/host_side.h"
#include "devhost/manifest_summary.h"
#include "devhost/plugin_library.h"
#include "devhost/text_convert.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

namespace {

// A reply of the plug-in: the text in UTF-8, or nullopt for a null pointer.
std::optional<std::string> replyText(const char* gbk) {
  if (gbk == nullptr) return std::nullopt;
  return gbkToUtf8(gbk);
}

// A reply for the console: the text in quotes, or null.
std::string quotedOrNull(const std::optional<std::string>& reply) {
  return reply ? "\"" + *reply + "\"" : std::string("null");
}

class Run;
Run* gRunning = nullptr;  // the run whose plug-in a fault is blamed on
void onFault(const plat::FaultReport& report);

class Run {
 public:
  explicit Run(const Options& o) : o_(o) {}
  ~Run() { gRunning = nullptr; }

  int execute() {
    std::string error;
    gRunning = this;
    plat::SetFaultHandler(&onFault);
    bool loaded =
        guarded("(loading the library)", nullptr, [&] { return lib_.load(o_.pluginPath, &error); });
    if (!loaded) {
      print(stderr, "kestrune-host: %s\n", error.c_str());
      return exitCode(lib_.failure() == LoadFailure::kMissing      ? Exit::kLibraryMissing
                      : lib_.failure() == LoadFailure::kNotAPlugin ? Exit::kNotAPlugin
                                                                   : Exit::kCannotLoad);
    }
    say("plugin: %s\n", o_.pluginPath.c_str());
    handshake(nullptr);
    if (o_.start) {
      int32_t r = guarded("_AppStart", nullptr, [&] {
        return entry<NoArgumentFn>("useproaddres", lib_.exports().appStart)();
      });
      say("_AppStart: %d\n", r);
      checker_.setReply(std::to_string(r));
    }
    for (const Step& s : o_.steps) {
      current_ = &s;
      if (s.expectation) {
        expect(s);
      } else if (s.kind == "expect-crash") {
        expectations_++;
        failed_++;
        print(stderr,
              "kestrune-host: %s:%d: expectation not met: expect-crash\n  expected: a crash of "
              "the plug-in in the event of line %d\n  sent:     no crash; %s returned\n",
              o_.scriptPath.c_str(), s.line, lastEvent_ ? lastEvent_->line : 0, lastExport_);
      } else {
        deliver(s);
      }
    }
    current_ = nullptr;
    ending_ = true;
    guarded("(unloading the library)", nullptr, [&] {
      lib_.unload();
      return 0;
    });
    return finish();
  }

  // The plug-in faulted: the report names the fault, the export and the event, and the
  // process ends. The texts were made before the call, so a fault inside the C library's
  // allocator does not stop the report.
  [[noreturn]] void crashed(const plat::FaultReport& r) {
    char where[96];
    if (r.hasAddress) {
      snprintf(where, sizeof where, " %s%saddress 0x%08" PRIxPTR " at 0x%08" PRIxPTR, r.access,
               *r.access ? " " : "", r.address, r.instruction);
    } else {
      snprintf(where, sizeof where, " at 0x%08" PRIxPTR, r.instruction);
    }
    const char* event = step_ != nullptr ? stepText_.c_str()
                        : ending_        ? "at the end of the run"
                                         : "while the plug-in starts";
    char line[2048];
    const Step* expected = expectedCrash(step_);
    if (expected != nullptr) {
      if (!o_.quiet) {
        snprintf(line, sizeof line, "scenario: %s:%d: the expected crash: %s%s in %s, %s\n",
                 o_.scriptPath.c_str(), expected->line, r.kind, where, exportName_, event);
        writeText(stdout, line);
      }
      expectations_++;
      plat::ExitProcess(static_cast<uint32_t>(finish()));
    }
    char origin[1024];
    snprintf(line, sizeof line,
             "kestrune-host: CRASH: the plug-in crashed in %s, %s: %s%s\n%skestrune-host: the run "
             "ends here (exit status %d); a scenario that expects this crash writes expect-crash "
             "after the event line\n",
             exportName_, event, r.kind, where,
             describeCrashOrigin(r.instruction, origin, sizeof origin), exitCode(Exit::kCrashed));
    writeText(stderr, line);
    plat::ExitProcess(static_cast<uint32_t>(exitCode(Exit::kCrashed)));
  }

 private:
  template <class... A>
  void say(const char* format, A... args) {
    if (o_.quiet) return;
    print(stdout, format, args...);
  }
  template <class... A>
  void fault(const char* format, A... args) {
    faults_++;
    std::string f = std::string("kestrune-host: FAULT: ") + format;
    print(stderr, f.c_str(), args...);
  }

  // The end of the run: the host's own checks and the exit status.
  int finish() {
    if (wrongKeyCount() > 0) fault("%d host call(s) without the plug-in key\n", wrongKeyCount());
    const int unanswered = unansweredCallCount();
    if (unanswered > 0 && o_.failUnanswered) {
      print(stderr,
            "kestrune-host: FAIL: %d call(s) of host functions this host does not answer "
            "(fail-unanswered); stub them or leave them out with absent\n",
            unanswered);
    }
    if (expectations_ > 0) {
      if (failed_ > 0) {
        print(stderr, "kestrune-host: %s: %d of %d expectation(s) not met\n", o_.scriptPath.c_str(),
              failed_, expectations_);
      } else {
        say("scenario: all %d expectation(s) met\n", expectations_);
      }
    }
    if (faults_ > 0) return exitCode(Exit::kHostRuleBroken);
    if (unanswered > 0 && o_.failUnanswered) return exitCode(Exit::kUnanswered);
    if (failed_ > 0) return exitCode(Exit::kExpectationNotMet);
    return exitCode(Exit::kDone);
  }

  // The expect-crash step that follows the event step s, or null.
  const Step* expectedCrash(const Step* s) const {
    if (s == nullptr) return nullptr;
    for (size_t i = 0; i + 1 < o_.steps.size(); i++) {
      if (&o_.steps[i] == s && o_.steps[i + 1].kind == "expect-crash") return &o_.steps[i + 1];
    }
    return nullptr;
  }

  static std::string commandLineArguments(const Step& s) {
    std::string out;
    for (const std::string& a : s.args) out += " " + quotedText(a);
    return out;
  }

  // The event of a step as the crash report names it.
  std::string describeStep(const Step& s) const {
    if (s.line > 0) {
      return "the event of " + o_.scriptPath + ":" + std::to_string(s.line) + ": " + s.source;
    }
    return "the event --" + s.kind + commandLineArguments(s);
  }

  // Calls the plug-in: a fault inside is blamed on exportName (UTF-8) and the step.
  template <class F>
  std::invoke_result_t<F> guarded(const char* exportName, const Step* step, F call) {
    exportName_ = exportName;
    step_ = step;
    if (step != nullptr) stepText_ = describeStep(*step);
    auto result = call();
    lastExport_ = exportName;
    exportName_ = "(the host)";
    step_ = nullptr;
    return result;
  }

  void handshake(const Step* step) {
    std::string table = hostTableText();
    std::string key = utf8ToGbk(o_.host.pluginKey);
    const char* m = guarded(initializeName_.c_str(), step, [&] {
      return o_.initNull ? lib_.exports().initialize(nullptr, nullptr)
                         : lib_.exports().initialize(table.c_str(), key.c_str());
    });
    std::string utf8 = gbkToUtf8(m ? m : "");
    checker_.setReply(replyText(m));
    if (!o_.manifestPath.empty()) {
      if (FILE* f = fopen(o_.manifestPath.c_str(), "wb")) {
        fwrite(utf8.data(), 1, utf8.size(), f);
        fclose(f);
      } else {
        print(stderr, "kestrune-host: cannot write %s\n", o_.manifestPath.c_str());
      }
    }
    if (!manifest_.read(m)) {
      fault("the manifest is not a JSON object (parse status %d at %d)\n", manifest_.parseStatus(),
            manifest_.parsePosition());
    }
    for (const char* k : {"appname", "appv", "sdkv", "author", "describe"}) {
      say("manifest: %s=%s\n", k, escapeField(manifest_.valueText(k).value_or("")).c_str());
    }
    for (const char* k : kEntryKeys) {
      std::optional<int32_t> address = manifest_.address(k);
      if (!address && manifest_.isJson())
        fault("the manifest's %s is missing or not a number\n", k);
      std::string at = lib_.exportAt(address.value_or(0));
      say("manifest: %s=%" PRId32 "%s%s\n", k, address.value_or(0), at.empty() ? "" : " ",
          at.c_str());
      if (address.value_or(0) != 0 && at.empty()) {
        fault("manifest %s=%" PRId32 " is not an export\n", k, *address);
      }
    }
    std::string names;
    for (const std::string& name : manifest_.permissionNames()) names += " " + name;
    say("manifest: permissions=%d%s\n", manifest_.permissionCount(), names.c_str());
  }

  // A manifest value as expect-manifest compares it: the permission count, the export at an
  // entry address (the number when no export is there), else the value at that path.
  std::optional<std::string> manifestValue(const std::string& key) {
    if (key == "permissions") return std::to_string(manifest_.permissionCount());
    for (const char* k : kEntryKeys) {
      if (key != k) continue;
      std::optional<int32_t> address = manifest_.address(k);
      if (!address) return std::nullopt;
      std::string at = lib_.exportAt(*address);
      return at.empty() ? std::to_string(*address) : at;
    }
    return manifest_.valueText(key);
  }

  // The routine the host calls for an event: the manifest's address when it lists one that
  // is this export, else the export itself.
  template <class F>
  F entry(const char* key, F exported) {
    int32_t address = manifest_.address(key).value_or(0);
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
    int32_t result = guarded(exportName, current_, [&] { return f(&record); });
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

  // An event export's number: printed and kept as the event's reply.
  void result(const char* exportName, int32_t r) {
    say("%s: %d\n", exportName, r);
    checker_.setReply(std::to_string(r));
  }
  void textReply(const char* exportName, const char* reply) {
    std::optional<std::string> text = replyText(reply);
    say("%s: %s\n", exportName, quotedOrNull(text).c_str());
    checker_.setReply(text);
  }

  // The step's numbers were checked when it was read.
  static int64_t number(const std::string& s) {
    int64_t v = 0;
    parseInt64(s, &v);
    return v;
  }

  void deliver(const Step& e) {
    const PluginExports& x = lib_.exports();
    if (e.kind == "wait") {
      std::this_thread::sleep_for(std::chrono::seconds(number(e.args[0])));
      return;
    }
    checker_.beginEvent(hostCalls().size());
    lastEvent_ = &e;
    if (e.kind == "group") {
      std::vector<std::string> texts = {utf8ToGbk(e.args[3]), "", ""};
      GroupMessageRecord r{};
      r.fromAccount = number(e.args[0]);
      r.selfAccount = number(e.args[1]);
      r.groupNumber = number(e.args[2]);
      r.messageText = texts[0].c_str();
      r.text32 = texts[1].c_str();
      r.text72 = texts[2].c_str();
      r.block100 = &emptyBlock_;
      result("_OnGroup",
             callWithRecord("_OnGroup", entry<RecordFn>("groupmsaddres", x.onGroup), r, texts));
    } else if (e.kind == "private") {
      std::vector<std::string> texts = {utf8ToGbk(e.args[2])};
      PrivateMessageRecord r{};
      r.account0 = number(e.args[0]);
      r.account8 = number(e.args[1]);
      r.text68 = texts[0].c_str();
      r.block92 = &emptyBlock_;
      result(
          "_OnPrivate",
          callWithRecord("_OnPrivate", entry<RecordFn>("friendmsaddres", x.onPrivate), r, texts));
    } else if (e.kind == "guild") {
      std::vector<std::string> texts = {utf8ToGbk(e.args[0])};
      GuildMessageRecord r{};
      r.text56 = texts[0].c_str();
      result(
          "_OnGuildPush",
          callWithRecord("_OnGuildPush", entry<RecordFn>("ChannelFunc", x.onGuildPush), r, texts));
    } else if (e.kind == "event") {
      std::vector<std::string> texts = {utf8ToGbk(e.args[1])};
      EventRecord r{};
      r.eventType = static_cast<int32_t>(number(e.args[0]));
      r.text44 = texts[0].c_str();
      result("_OnEvent",
             callWithRecord("_OnEvent", entry<RecordFn>("eventmsaddres", x.onEvent), r, texts));
    } else if (e.kind == "plugin-message") {
      std::string text = utf8ToGbk(e.args[0]);
      PluginMessageRecord r{"", "", "", text.c_str()};
      textReply("_OnPluginMessage",
                guarded("_OnPluginMessage", &e, [&] { return x.onPluginMessage(&r); }));
    } else if (e.kind == "ticket") {
      std::string text = utf8ToGbk(e.args[0]);
      textReply("_GetTicket",
                guarded("_GetTicket", &e, [&] { return x.getTicket(0, 0, text.c_str()); }));
    } else if (e.kind == "phone-code") {
      std::string text = utf8ToGbk(e.args[0]);
      textReply("_GetPhoneVefCode", guarded("_GetPhoneVefCode", &e,
                                            [&] { return x.getPhoneVefCode(0, 0, text.c_str()); }));
    } else if (e.kind == "app-end") {
      result("_AppEnd", guarded("_AppEnd", &e, entry<NoArgumentFn>("banproaddres", x.appEnd)));
    } else if (e.kind == "app-unload") {
      result("_AppUnload",
             guarded("_AppUnload", &e, entry<NoArgumentFn>("unitproaddres", x.appUnload)));
    } else if (e.kind == "control-panel") {
      result("_ControlPanel",
             guarded("_ControlPanel", &e, entry<NoArgumentFn>("setproaddres", x.controlPanel)));
    } else if (e.kind == "init") {
      handshake(&e);
    }
  }

  void expect(const Step& s) {
    expectations_++;
    std::string report;
    auto value = [this](const std::string& key) { return manifestValue(key); };
    if (checker_.check(*s.expectation, hostCalls(), value, &report)) return;
    failed_++;
    print(stderr, "kestrune-host: %s:%d: expectation not met: %s\n%s", o_.scriptPath.c_str(),
          s.line, s.source.c_str(), report.c_str());
  }

  const Options& o_;
  PluginLibrary lib_;
  ManifestSummary manifest_;
  ExpectationChecker checker_;
  const std::string initializeName_ = gbkToUtf8(KS_GBK("初始化"));
  const Step* current_ = nullptr;          // the step being taken
  const Step* step_ = nullptr;             // the step of the call into the plug-in, if any
  std::string stepText_;                   // that step as the crash report names it
  const Step* lastEvent_ = nullptr;        // the last event step delivered
  const char* exportName_ = "(the host)";  // the export being called (UTF-8)
  const char* lastExport_ = "";            // the export called last
  bool ending_ = false;                    // the library is being unloaded
  int faults_ = 0;
  int expectations_ = 0;
  int failed_ = 0;
  ByteBlock emptyBlock_ = {1, 0};  // the byte block the host's records point to
};

void onFault(const plat::FaultReport& report) {
  if (gRunning != nullptr) gRunning->crashed(report);
}

}  // namespace

int runHost(const Options& options) {
  return Run(options).execute();
}

}  // namespace devhost

}  // namespace ks

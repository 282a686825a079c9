#include "devhost/run.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <thread>
#include <type_traits>

#include "devhost/call_arguments.h"
#include "devhost/call_timeout.h"
#include "devhost/console.h"
#include "devhost/crash_origin.h"
#include "devhost/exit_codes.h"
#include "devhost/host_side.h"
#include "devhost/manifest_summary.h"
#include "devhost/moved_clock.h"
#include "devhost/plugin_library.h"
#include "devhost/plugin_life.h"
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

// A step's number argument i; the numbers were checked when the step was read.
int64_t stepNumber(const Step& s, size_t i) {
  int64_t v = 0;
  parseInt64(s.args[i], &v);
  return v;
}

// A reply for the console: the text in quotes, or null.
std::string quotedOrNull(const std::optional<std::string>& reply) {
  return reply ? "\"" + *reply + "\"" : std::string("null");
}

// What a run came to. exitStatus decides the exit status from it: a failed load, else the
// first outcome of kOutcomeOrder (devhost/exit_codes.h) the run has.
struct Outcomes {
  LoadFailure loadFailure = LoadFailure::kNone;
  bool crashed = false;          // the plug-in crashed where no expect-crash said it would
  bool timedOut = false;         // a call into the plug-in did not return within the bound
  int hostRuleFaults = 0;        // the plug-in broke a host rule (FAULT lines)
  bool handshakeFailed = false;  // a manifest that is not JSON: no expectation counts as met
  int refusedCalls = 0;          // calls the manifest does not ask permission for
  bool failUnanswered = false;   // fail-unanswered was given
  int unansweredCalls = 0;       // calls of functions this host does not answer
  int expectations = 0;
  int failedExpectations = 0;
};

bool has(const Outcomes& o, Exit outcome) {
  switch (outcome) {
    case Exit::kCrashed:
      return o.crashed;
    case Exit::kTimedOut:
      return o.timedOut;
    case Exit::kHostRuleBroken:
      return o.hostRuleFaults > 0;
    case Exit::kNotRequested:
      return o.refusedCalls > 0;
    case Exit::kUnanswered:
      return o.failUnanswered && o.unansweredCalls > 0;
    case Exit::kExpectationNotMet:
      return o.failedExpectations > 0;
    default:
      return false;
  }
}

Exit exitStatus(const Outcomes& o) {
  switch (o.loadFailure) {
    case LoadFailure::kMissing:
      return Exit::kLibraryMissing;
    case LoadFailure::kNotAPlugin:
      return Exit::kNotAPlugin;
    case LoadFailure::kCannotLoad:
      return Exit::kCannotLoad;
    case LoadFailure::kNone:
      break;
  }
  for (Exit outcome : kOutcomeOrder) {
    if (has(o, outcome)) return outcome;
  }
  return Exit::kDone;
}

// The record an event export receives, from its function type.
template <class Fn>
struct RecordOf;
template <class Record>
struct RecordOf<EventFn<Record>> {
  using type = Record;
};

// The host's record of an event step as the host fills it: the step's numbers and texts
// (GBK, held in *texts, which the record points into) and the empty byte block.
void fillRecord(const Step& e, std::vector<std::string>* texts, const ByteBlock* block,
                GroupMessageRecord* r) {
  *texts = {utf8ToGbk(e.args[3]), "", ""};
  r->fromAccount = stepNumber(e, 0);
  r->selfAccount = stepNumber(e, 1);
  r->groupNumber = stepNumber(e, 2);
  r->messageText = (*texts)[0].c_str();
  r->text32 = (*texts)[1].c_str();
  r->text72 = (*texts)[2].c_str();
  r->block100 = block;
}
void fillRecord(const Step& e, std::vector<std::string>* texts, const ByteBlock* block,
                PrivateMessageRecord* r) {
  *texts = {utf8ToGbk(e.args[2])};
  r->account0 = stepNumber(e, 0);
  r->account8 = stepNumber(e, 1);
  r->text68 = (*texts)[0].c_str();
  r->block92 = block;
}
void fillRecord(const Step& e, std::vector<std::string>* texts, const ByteBlock*,
                GuildMessageRecord* r) {
  *texts = {utf8ToGbk(e.args[0])};
  r->text56 = (*texts)[0].c_str();
}
void fillRecord(const Step& e, std::vector<std::string>* texts, const ByteBlock*, EventRecord* r) {
  *texts = {utf8ToGbk(e.args[1])};
  r->eventType = static_cast<int32_t>(stepNumber(e, 0));
  r->text44 = (*texts)[0].c_str();
}

class Run;
Run* gRunning = nullptr;  // the run whose plug-in a fault is blamed on
void onFault(const plat::FaultReport& report);
void onTimeout(void* run, const std::string& what);

class Run {
 public:
  explicit Run(const Options& o) : o_(o), timeout_(o.callTimeoutSeconds, &onTimeout, this) {
    outcomes_.failUnanswered = o.failUnanswered;
    for (const ExportInfo& e : kExports) exportNames_[exportIndex(e.id)] = gbkToUtf8(e.hostName);
  }
  ~Run() {
    gRunning = nullptr;
    setCallObserver(nullptr);
  }

  int execute() {
    gRunning = this;
    plat::SetFaultHandler(&onFault);
    beginPluginLife(o_.quiet ? nullptr : stdout, stderr);
    resetClock(o_.clockStartMs);
    setCallObserver(&notePluginHostCall);
    if (!load()) return exitCode(exitStatus(outcomes_));
    handshake(nullptr);
    if (o_.start) deliverTo<ExportId::kAppStart>(nullptr);
    settle(nullptr);
    for (const Step& s : o_.steps) {
      take(s);
      if (!lib_.loaded() && outcomes_.loadFailure != LoadFailure::kNone) break;
    }
    current_ = nullptr;
    unload();
    return finish();
  }

  // A call into the plug-in did not return within the bound (on the watch thread): the
  // report names the call, and the process ends at once — the plug-in may hold the loader's
  // lock, so nothing of the library may run any more.
  [[noreturn]] void reportTimeout(const std::string& what) {
    outcomes_.timedOut = true;
    const int status = exitCode(exitStatus(outcomes_));
    print(stderr,
          "kestrune-host: TIMEOUT: the plug-in did not return within %d s %s; the run ends here "
          "(exit status %d); a slower call may be given more time with the set-up line "
          "\"call-timeout SECONDS\" (--call-timeout SECONDS)\n",
          timeout_.seconds(), what.c_str(), status);
    fflush(stdout);
    fflush(stderr);
    plat::TerminateProcess(plat::GetCurrentProcess(), static_cast<uint32_t>(status));
    plat::ExitProcess(static_cast<uint32_t>(status));
  }

  // The plug-in faulted: the report names the fault, the export and the event, and the
  // process ends. The texts were made before the call, so a fault inside the C library's
  // allocator does not stop the report.
  [[noreturn]] void reportCrash(const plat::FaultReport& r) {
    char where[96];
    if (r.hasAddress) {
      snprintf(where, sizeof where, " %s%saddress 0x%08" PRIxPTR " at 0x%08" PRIxPTR, r.access,
               *r.access ? " " : "", r.address, r.instruction);
    } else {
      snprintf(where, sizeof where, " at 0x%08" PRIxPTR, r.instruction);
    }
    const char* event = eventText();
    char line[2048];
    const Step* expected = expectedCrash(step_);
    if (expected != nullptr) {
      if (!o_.quiet) {
        snprintf(line, sizeof line, "scenario: %s:%d: the expected crash: %s%s in %s, %s\n",
                 o_.scriptPath.c_str(), expected->line, r.kind, where, exportName_, event);
        writeText(stdout, line);
      }
      outcomes_.expectations++;
      plat::ExitProcess(static_cast<uint32_t>(finish()));
    }
    outcomes_.crashed = true;
    const int status = exitCode(exitStatus(outcomes_));
    char origin[1024];
    snprintf(line, sizeof line,
             "kestrune-host: CRASH: the plug-in crashed in %s, %s: %s%s\n%skestrune-host: the run "
             "ends here (exit status %d); a scenario that expects this crash writes expect-crash "
             "after the event line\n",
             exportName_, event, r.kind, where,
             describeCrashOrigin(r.instruction, origin, sizeof origin), status);
    writeText(stderr, line);
    plat::ExitProcess(static_cast<uint32_t>(status));
  }

 private:
  template <class... A>
  void say(const char* format, A... args) {
    if (o_.quiet) return;
    print(stdout, format, args...);
  }
  template <class... A>
  void fault(const char* format, A... args) {
    outcomes_.hostRuleFaults++;
    std::string f = std::string("kestrune-host: FAULT: ") + format;
    print(stderr, f.c_str(), args...);
  }

  // ---- loading and unloading -------------------------------------------------------

  bool load() {
    takeThreadBase();
    setLifePhase(LifePhase::kRunning);
    std::string error;
    // A later load finds the library where the first one did, though the plug-in may have
    // changed the current folder; the first names it as given.
    const bool first = libraryPath_.empty();
    if (first) {
      char full[4096];
      const uint32_t n = plat::GetFullPathNameA(o_.pluginPath.c_str(), sizeof full, full, nullptr);
      libraryPath_ = n > 0 && n < sizeof full ? full : o_.pluginPath;
    }
    const std::string& path = first ? o_.pluginPath : libraryPath_;
    bool loaded =
        guarded("(loading the library)", nullptr, [&] { return lib_.load(path, &error); });
    if (!loaded) {
      print(stderr, "kestrune-host: %s\n", error.c_str());
      outcomes_.loadFailure = lib_.failure();
      return false;
    }
    say("plugin: %s\n", o_.pluginPath.c_str());
    return true;
  }

  // The end of the run: the library unloaded, if a step did not unload it.
  void unload() {
    ending_ = true;
    unloadLibrary(nullptr);
  }

  void unloadLibrary(const Step* step) {
    if (!lib_.loaded()) return;
    guarded("(unloading the library)", step, [&] {
      lib_.unload();
      return 0;
    });
    dropSettle();
    setLifePhase(LifePhase::kGone);
  }

  // ---- the plug-in's life within the run -----------------------------------------------

  // unload, load and reload; an export step of the plug-in's life is delivered as any.
  void lifeStep(const Step& s) {
    if (s.kind == StepKind::kReload) deliverTo<ExportId::kAppEnd>(&s);
    if (s.kind != StepKind::kLoad) {
      deliverTo<ExportId::kAppUnload>(&s);
      unloadLibrary(&s);
      say("plugin: unloaded\n");
    }
    if (s.kind == StepKind::kUnload) return;
    if (!load()) return;
    handshake(&s);
    if (s.kind == StepKind::kReload) deliverTo<ExportId::kAppStart>(&s);
  }

  // What an export of the plug-in's life changes: the phase the host-call check reads, and
  // after _AppUnload the check of the threads the plug-in left running.
  void lifeExportCalled(ExportId id, bool returned) {
    if (id == ExportId::kAppStart && !returned) setLifePhase(LifePhase::kRunning);
    if (!returned) return;
    if (id == ExportId::kAppEnd) setLifePhase(LifePhase::kStopped);
    if (id == ExportId::kAppUnload) {
      setLifePhase(LifePhase::kUnloading);
      reportThreadsLeft(lib_.address(ExportId::kAppUnload), exportName(id));
    }
  }

  // ---- the moved clock -----------------------------------------------------------------

  // The plug-in's settle routine, when it attached one: runs what is due and waits for its
  // jobs, so their calls are in before the next step.
  void settle(const Step* step) {
    ClockSettle routine = attachedSettle();
    if (routine == nullptr) return;
    guarded("(the clock's settle routine)", step, [&] {
      routine();
      return 0;
    });
  }

  // advance and advance-to: the clock stops at each step on the way (moved_clock.h), the
  // plug-in settled at each.
  void advance(const Step& s) {
    const int64_t from = clockNow();
    int64_t to = from, ms = 0;
    std::string why;
    if (s.kind == StepKind::kAdvance && readDuration(s.args[0], &ms, &why)) to = from + ms;
    if (s.kind == StepKind::kAdvanceTo && readTimeOfDay(s.args[0], &ms, &why)) {
      to = nextTimeOfDay(from, ms);
    }
    say("clock: %s %s: %s to %s%s\n", s.kind == StepKind::kAdvance ? "advance" : "advance-to",
        s.args[0].c_str(), dateTimeText(from).c_str(), dateTimeText(to).c_str(),
        attachedSettle() != nullptr ? "" : " (the plug-in attached no settle routine)");
    for (int64_t at : clockStops(from, to)) {
      setClock(at);
      settle(&s);
    }
  }

  // ---- the end of the run ------------------------------------------------------------

  // The host's own checks at the end, their lines, and the exit status.
  int finish() {
    auto lock = lockHostCalls();
    outcomes_.hostRuleFaults += outlivingFaultCount();
    if (wrongKeyCount() > 0) fault("%d host call(s) without the plug-in key\n", wrongKeyCount());
    outcomes_.refusedCalls = refusedCallCount();
    if (outcomes_.refusedCalls > 0) {
      print(stderr,
            "kestrune-host: FAIL: %d call(s) of host functions the manifest does not ask "
            "permission for (REFUSED above)\n",
            outcomes_.refusedCalls);
    }
    outcomes_.unansweredCalls = unansweredCallCount();
    if (outcomes_.unansweredCalls > 0 && o_.failUnanswered) {
      print(stderr,
            "kestrune-host: FAIL: %d call(s) of host functions this host does not answer "
            "(fail-unanswered); stub them or leave them out with absent\n",
            outcomes_.unansweredCalls);
    }
    if (outcomes_.expectations > 0) {
      if (outcomes_.handshakeFailed) {
        print(stderr,
              "kestrune-host: %s: the handshake failed (the manifest is not JSON), so none of "
              "the %d expectation(s) counts as met\n",
              o_.scriptPath.c_str(), outcomes_.expectations);
      } else if (outcomes_.failedExpectations > 0) {
        print(stderr, "kestrune-host: %s: %d of %d expectation(s) not met\n", o_.scriptPath.c_str(),
              outcomes_.failedExpectations, outcomes_.expectations);
      } else {
        say("scenario: all %d expectation(s) met\n", outcomes_.expectations);
      }
    }
    return exitCode(exitStatus(outcomes_));
  }

  // ---- calls into the plug-in ----------------------------------------------------------

  // The expect-crash step that follows the event step s, or null.
  const Step* expectedCrash(const Step* s) const {
    if (s == nullptr) return nullptr;
    for (size_t i = 0; i + 1 < o_.steps.size(); i++) {
      if (&o_.steps[i] == s && o_.steps[i + 1].kind == StepKind::kExpectCrash) {
        return &o_.steps[i + 1];
      }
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
    const OptionInfo* option = eventOption(s.kind);
    return std::string("the event --") + (option != nullptr ? option->name : "") +
           commandLineArguments(s);
  }

  // The event the plug-in is in, for a report: the step's text, or when it runs outside one.
  // Allocates nothing: the crash report uses it too.
  const char* eventText() const {
    return step_ != nullptr ? stepText_.c_str()
           : ending_        ? "at the end of the run"
                            : "while the plug-in starts";
  }

  // Calls the plug-in: a fault inside is blamed on exportName (UTF-8) and the step.
  template <class F>
  std::invoke_result_t<F> guarded(const char* exportName, const Step* step, F call) {
    exportName_ = exportName;
    step_ = step;
    if (step != nullptr) stepText_ = describeStep(*step);
    const std::string site = std::string("in ") + exportName + ", " + eventText();
    setCallSite(site);
    // The host's own calls into the library are named in parentheses; the rest are exports.
    std::optional<InExportCall> inExport;
    if (exportName[0] != '(') inExport.emplace();
    timeout_.begin(site);
    auto result = call();
    timeout_.end();
    inExport.reset();
    lastExport_ = exportName;
    exportName_ = "(the host)";
    step_ = nullptr;
    return result;
  }

  const char* exportName(ExportId id) const { return exportNames_[exportIndex(id)].c_str(); }

  // The routine the host calls for the export id: for one whose manifest entry is an
  // address, the manifest's address when it lists one that is this export; else the export.
  template <ExportId id>
  ExportFn<id>* callee() {
    auto* exported = reinterpret_cast<ExportFn<id>*>(const_cast<void*>(lib_.address(id)));
    const ExportInfo& info = exportInfo(id);
    if (info.manifest != ManifestEntry::kAddress) return exported;
    int32_t address = manifest_.address(info.manifestKey).value_or(0);
    if (address == 0) return exported;
    if (address != static_cast<int32_t>(reinterpret_cast<uintptr_t>(exported))) {
      fault("manifest %s does not point to its export\n", info.manifestKey);
      return exported;
    }
    return reinterpret_cast<ExportFn<id>*>(static_cast<uintptr_t>(static_cast<uint32_t>(address)));
  }

  // ---- the handshake -------------------------------------------------------------------

  void handshake(const Step* step) {
    std::string table = hostTableText();
    std::string key = utf8ToGbk(o_.host.pluginKey);
    InitializeFn* initialize = lib_.exports().initialize;
    const char* m = guarded(exportName(ExportId::kInitialize), step, [&] {
      return o_.initNull ? initialize(nullptr, nullptr) : initialize(table.c_str(), key.c_str());
    });
    checker_.setReply(replyText(m));
    saveManifest(m);
    if (!manifest_.read(m)) {
      outcomes_.handshakeFailed = true;
      fault("the manifest is not a JSON object (parse status %d at %d)%s\n",
            manifest_.parseStatus(), manifest_.parsePosition(),
            describeManifestFault(m ? m : "", manifest_.parsePosition()).c_str());
    }
    setRequestedPermissions(manifest_.permissionNames());
    checkManifest();
  }

  // The manifest text in UTF-8 to the --manifest file, when one was named.
  void saveManifest(const char* m) {
    if (o_.manifestPath.empty()) return;
    std::string utf8 = gbkToUtf8(m ? m : "");
    if (FILE* f = fopen(o_.manifestPath.c_str(), "wb")) {
      fwrite(utf8.data(), 1, utf8.size(), f);
      fclose(f);
    } else {
      print(stderr, "kestrune-host: cannot write %s\n", o_.manifestPath.c_str());
    }
  }

  // Prints the manifest's texts and entry addresses, each with the export it points to; an
  // entry that is missing or points elsewhere is a broken host rule.
  void checkManifest() {
    for (const char* k : {"appname", "appv", "sdkv", "author", "describe"}) {
      say("manifest: %s=%s\n", k, escapeField(manifest_.valueText(k).value_or("")).c_str());
    }
    for (ExportId id : kManifestEntries) {
      const char* k = exportInfo(id).manifestKey;
      std::optional<int32_t> address = manifest_.address(k);
      if (!address && manifest_.isJson())
        fault("the manifest's %s is missing or not a number\n", k);
      const ExportInfo* at = lib_.exportAt(address.value_or(0));
      say("manifest: %s=%" PRId32 "%s%s\n", k, address.value_or(0), at == nullptr ? "" : " ",
          at == nullptr ? "" : exportName(at->id));
      if (address.value_or(0) != 0 && at == nullptr) {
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
    for (const ExportInfo& e : kExports) {
      if (e.manifest == ManifestEntry::kNone || key != e.manifestKey) continue;
      std::optional<int32_t> address = manifest_.address(e.manifestKey);
      if (!address) return std::nullopt;
      const ExportInfo* at = lib_.exportAt(*address);
      return at == nullptr ? std::to_string(*address) : std::string(exportName(at->id));
    }
    return manifest_.valueText(key);
  }

  // ---- events --------------------------------------------------------------------------

  void take(const Step& s) {
    current_ = &s;
    const bool event = isExportEvent(s.kind) || lifeOrClock(s.kind);
    if (event) {
      auto lock = lockHostCalls();
      checker_.beginEvent(hostCalls().size());
      lastEvent_ = &s;
    }
    if (isExportEvent(s.kind)) {
      (this->*kDeliver[exportIndex(exportOf(s.kind))])(&s);
      settle(&s);
      return;
    }
    switch (s.kind) {
      case StepKind::kAdvance:
      case StepKind::kAdvanceTo:
        advance(s);
        break;
      case StepKind::kUnload:
      case StepKind::kLoad:
      case StepKind::kReload:
        lifeStep(s);
        settle(&s);
        break;
      case StepKind::kExpect:
        expect(s);
        break;
      case StepKind::kExpectCrash:
        missedCrash(s);
        break;
      case StepKind::kWait:
        std::this_thread::sleep_for(std::chrono::seconds(stepNumber(s, 0)));
        break;
      default:
        break;
    }
  }

  static bool lifeOrClock(StepKind k) {
    return k == StepKind::kAdvance || k == StepKind::kAdvanceTo || k == StepKind::kUnload ||
           k == StepKind::kLoad || k == StepKind::kReload;
  }

  // Calls the export id as the host does for the event step e (null: the start): builds
  // its arguments, calls the routine the manifest names, checks the host's record and keeps
  // the answer as the event's reply.
  template <ExportId id>
  void deliverTo(const Step* e) {
    using Fn = ExportFn<id>;
    const char* name = exportName(id);
    if constexpr (std::is_same_v<Fn, InitializeFn>) {
      handshake(e);
    } else if constexpr (std::is_same_v<Fn, LifecycleFn>) {
      lifeExportCalled(id, false);
      const int32_t r = guarded(name, e, callee<id>());
      lifeExportCalled(id, true);
      result(name, r);
    } else if constexpr (std::is_same_v<Fn, PluginMessageFn>) {
      std::string text = utf8ToGbk(e->args[0]);
      PluginMessageRecord r{"", "", "", text.c_str()};
      Fn* f = callee<id>();
      textReply(name, guarded(name, e, [&] { return f(&r); }));
    } else if constexpr (std::is_same_v<Fn, TextRequestFn>) {
      std::string text = utf8ToGbk(e->args[0]);
      Fn* f = callee<id>();
      textReply(name, guarded(name, e, [&] { return f(0, 0, text.c_str()); }));
    } else {
      typename RecordOf<Fn>::type r{};
      std::vector<std::string> texts;
      fillRecord(*e, &texts, &emptyBlock_, &r);
      result(name, callWithRecord(name, callee<id>(), r, texts));
    }
  }
  using Deliver = void (Run::*)(const Step*);
  static constexpr Deliver kDeliver[] = {
#define KS_DELIVER_TO(Id, ...) &Run::deliverTo<ExportId::Id>,
      KS_PLUGIN_EXPORTS(KS_DELIVER_TO)
#undef KS_DELIVER_TO
  };

  // Calls an event export and checks that it left the host's record, its texts (held in
  // texts, which the record points into) and the byte block alone.
  template <class R>
  int32_t callWithRecord(const char* exportName, EventFn<R>* f, const R& record,
                         const std::vector<std::string>& texts) {
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    std::vector<unsigned char> before(p, p + sizeof(R));
    std::vector<std::string> textsBefore;
    for (const std::string& t : texts) textsBefore.emplace_back(t.data(), t.size() + 1);
    int32_t result = guarded(exportName, current_, [&] { return f(&record); });
    checkRecordLeftAlone(exportName, before, p, sizeof(R), textsBefore, texts);
    return result;
  }

  void checkRecordLeftAlone(const char* exportName, const std::vector<unsigned char>& before,
                            const unsigned char* record, size_t size,
                            const std::vector<std::string>& textsBefore,
                            const std::vector<std::string>& texts) {
    if (memcmp(before.data(), record, size) != 0) {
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

  // ---- expectations --------------------------------------------------------------------

  void expect(const Step& s) {
    outcomes_.expectations++;
    std::string report;
    auto value = [this](const std::string& key) { return manifestValue(key); };
    auto lock = lockHostCalls();
    if (checker_.check(*s.expectation, hostCalls(), value, &report)) return;
    outcomes_.failedExpectations++;
    print(stderr, "kestrune-host: %s:%d: expectation not met: %s\n%s", o_.scriptPath.c_str(),
          s.line, s.source.c_str(), report.c_str());
  }

  // An expect-crash step reached: the event before returned.
  void missedCrash(const Step& s) {
    outcomes_.expectations++;
    outcomes_.failedExpectations++;
    print(stderr,
          "kestrune-host: %s:%d: expectation not met: expect-crash\n  expected: a crash of "
          "the plug-in in the event of line %d\n  sent:     no crash; %s returned\n",
          o_.scriptPath.c_str(), s.line, lastEvent_ ? lastEvent_->line : 0, lastExport_);
  }

  const Options& o_;
  CallTimeout timeout_;
  std::string libraryPath_;  // the plug-in's full path, from the first load
  PluginLibrary lib_;
  ManifestSummary manifest_;
  ExpectationChecker checker_;
  Outcomes outcomes_;
  std::string exportNames_[kExportCount];  // the exports' names in UTF-8
  const Step* current_ = nullptr;          // the step being taken
  const Step* step_ = nullptr;             // the step of the call into the plug-in, if any
  std::string stepText_;                   // that step as the crash report names it
  const Step* lastEvent_ = nullptr;        // the last event step delivered
  const char* exportName_ = "(the host)";  // the export being called (UTF-8)
  const char* lastExport_ = "";            // the export called last
  bool ending_ = false;                    // the library is being unloaded
  ByteBlock emptyBlock_ = {1, 0};          // the byte block the host's records point to
};

void onFault(const plat::FaultReport& report) {
  if (gRunning != nullptr) gRunning->reportCrash(report);
}

void onTimeout(void* run, const std::string& what) {
  static_cast<Run*>(run)->reportTimeout(what);
}

}  // namespace

int runHost(const Options& options) {
  return Run(options).execute();
}

}  // namespace devhost

}  // namespace ks

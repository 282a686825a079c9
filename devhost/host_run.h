// The parts of one run of the development host (runHost, devhost/run.h), each in a file of
// its own: the run's course and its expectations (devhost/run.cpp), the handshake and the
// manifest check (devhost/run_manifest.cpp), the delivery of events into the plug-in
// (devhost/run_events.cpp), the crash report (devhost/run_crash.cpp) and the plug-in's life
// within the run with the moved clock (devhost/run_life.cpp). What the run came to is in
// devhost/outcomes.h.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "devhost/call_timeout.h"
#include "devhost/console.h"
#include "devhost/expectation.h"
#include "devhost/host_side.h"
#include "devhost/manifest_summary.h"
#include "devhost/options.h"
#include "devhost/outcomes.h"
#include "devhost/plugin_library.h"
#include "devhost/plugin_life.h"
#include "devhost/time_limit.h"
#include "platform/platform.h"

namespace ks {

namespace devhost {

class HostRun {
 public:
  explicit HostRun(const Options& o);
  ~HostRun();

  // Loads the plug-in, plays the handshake, starts it, takes the steps in order, unloads
  // it; the exit status.
  int play();

  // The plug-in faulted: the report names the fault, the export and the event, and the
  // process ends. Allocates nothing, so a fault inside the C library's allocator does not
  // stop the report (devhost/run_crash.cpp).
  [[noreturn]] void reportCrash(const plat::FaultReport& r);
  // A call into the plug-in did not return within the bound (on the watch thread): the
  // report names the call, and the process ends at once (devhost/run_life.cpp).
  [[noreturn]] void reportTimeout(const std::string& what);

 private:
  template <class... A>
  void say(const char* format, A... args) {
    if (o_.quiet) return;
    print(stdout, format, args...);
  }
  // A broken host rule: counted, and its FAULT line printed (without allocating: the end of
  // the run reports one from the fault handler too).
  void fault(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // ---- the run's course (devhost/run.cpp) ---------------------------------------------
  bool load();
  void unload();
  void take(const Step& s);
  int finish();
  void expect(const Step& s);
  void missedCrash(const Step& s);
  // ---- the plug-in's store (devhost/run_store.cpp) -------------------------------------
  void storeStep(const Step& s);
  std::string dataFolderUtf8() const;

  // ---- calls into the plug-in ---------------------------------------------------------

  // Calls the plug-in: a fault inside is blamed on exportName (UTF-8) and the step (null:
  // the start, the end).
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
    noteTimeLimitPlace(site);
    timeout_.begin(site);
    auto result = call();
    timeout_.end();
    noteTimeLimitPlace("");
    inExport.reset();
    lastExport_ = exportName;
    exportName_ = "(the host)";
    step_ = nullptr;
    return result;
  }
  const char* exportName(ExportId id) const { return exportNames_[exportIndex(id)].c_str(); }

  // ---- the crash report (devhost/run_crash.cpp) ----------------------------------------
  const Step* expectedCrash(const Step* s) const;
  std::string describeStep(const Step& s) const;
  const char* eventText() const;

  // ---- the handshake and the manifest (devhost/run_manifest.cpp) ------------------------
  void handshake(const Step* step);
  void saveManifest(const char* m);
  void checkManifest();
  std::optional<std::string> manifestValue(const std::string& key);

  // ---- events (devhost/run_events.cpp) --------------------------------------------------
  void deliver(const Step* e);
  void deliverExport(ExportId id, const Step* e);
  template <ExportId id>
  void deliverTo(const Step* e);
  template <ExportId id>
  ExportFn<id>* callee();
  template <class R>
  int32_t callWithRecord(const char* exportName, const Step* e, EventFn<R>* f, const R& record,
                         const std::vector<std::string>& texts);
  void checkRecordLeftAlone(const char* exportName, const std::vector<unsigned char>& before,
                            const unsigned char* record, size_t size,
                            const std::vector<std::string>& textsBefore,
                            const std::vector<std::string>& texts);
  void result(const char* exportName, int32_t r);
  void textReply(const char* exportName, const char* reply);

  // ---- the plug-in's life and the moved clock (devhost/run_life.cpp) --------------------
  void lifeStep(const Step& s);
  void lifeExportCalled(ExportId id, bool returned);
  void unloadLibrary(const Step* step);
  void settle(const Step* step);
  void advance(const Step& s);

  const Options& o_;
  CallTimeout timeout_;
  std::string libraryPath_;  // the plug-in's full path, from the first load
  PluginLibrary lib_;
  ManifestSummary manifest_;
  ExpectationChecker checker_;
  Outcomes outcomes_;
  std::string exportNames_[kExportCount];  // the exports' names in UTF-8
  const Step* step_ = nullptr;             // the step of the call into the plug-in, if any
  std::string stepText_;                   // that step as the crash report names it
  const Step* lastEvent_ = nullptr;        // the last event step delivered
  const char* exportName_ = "(the host)";  // the export being called (UTF-8)
  const char* lastExport_ = "";            // the export called last
  bool ending_ = false;                    // the library is being unloaded
  ByteBlock emptyBlock_ = {1, 0};          // the byte block the host's records point to
};

}  // namespace devhost

}  // namespace ks

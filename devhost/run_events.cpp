// The delivery of events: each export is called as the host calls it, through the address
// the manifest lists, with the record the host fills; the record must come back as it went.
#include <cstring>

#include "devhost/host_run.h"
#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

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

// A reply of the plug-in: the text in UTF-8, or nullopt for a null pointer.
std::optional<std::string> replyText(const char* gbk) {
  if (gbk == nullptr) return std::nullopt;
  return gbkToUtf8(gbk);
}

}  // namespace

// The routine the host calls for the export id: for one whose manifest entry is an
// address, the manifest's address when it lists one that is this export; else the export.
template <ExportId id>
ExportFn<id>* HostRun::callee() {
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

// Calls the export id as the host does for the event step e (null: the start): builds
// its arguments, calls the routine the manifest names, checks the host's record and keeps
// the answer as the event's reply.
template <ExportId id>
void HostRun::deliverTo(const Step* e) {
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
    result(name, callWithRecord(name, e, callee<id>(), r, texts));
  }
}

void HostRun::deliver(const Step* e) {
  deliverExport(e == nullptr ? ExportId::kAppStart : exportOf(e->kind), e);
}

void HostRun::deliverExport(ExportId id, const Step* e) {
  using Deliver = void (HostRun::*)(const Step*);
  static constexpr Deliver kDeliver[] = {
#define KS_DELIVER_TO(Id, ...) &HostRun::deliverTo<ExportId::Id>,
      KS_PLUGIN_EXPORTS(KS_DELIVER_TO)
#undef KS_DELIVER_TO
  };
  (this->*kDeliver[exportIndex(id)])(e);
}

// Calls an event export with the record of step e and checks that it left the record, its
// texts (held in texts, which the record points into) and the byte block alone.
template <class R>
int32_t HostRun::callWithRecord(const char* exportName, const Step* e, EventFn<R>* f,
                                const R& record, const std::vector<std::string>& texts) {
  const auto* p = reinterpret_cast<const unsigned char*>(&record);
  std::vector<unsigned char> before(p, p + sizeof(R));
  std::vector<std::string> textsBefore;
  for (const std::string& t : texts) textsBefore.emplace_back(t.data(), t.size() + 1);
  int32_t result = guarded(exportName, e, [&] { return f(&record); });
  checkRecordLeftAlone(exportName, before, p, sizeof(R), textsBefore, texts);
  return result;
}

void HostRun::checkRecordLeftAlone(const char* exportName, const std::vector<unsigned char>& before,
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
void HostRun::result(const char* exportName, int32_t r) {
  say("%s: %d\n", exportName, r);
  checker_.setReply(std::to_string(r));
}

void HostRun::textReply(const char* exportName, const char* reply) {
  std::optional<std::string> text = replyText(reply);
  say("%s: %s\n", exportName, text ? ("\"" + *text + "\"").c_str() : "null");
  checker_.setReply(text);
}

}  // namespace devhost

}  // namespace ks

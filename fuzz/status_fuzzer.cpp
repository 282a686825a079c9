// The road of a group message through the status command, and the deep copies of all five
// host records, on arbitrary host data.
//
// Input: a flags byte, then the host's 取框架QQ answer (code page 936 JSON) up to the first
// NUL, then the record material: NUL-separated pieces that become the records' texts and
// byte blocks, its bytes repeated also filling every integer and plain area.
// Flags: 1 the message comes from another account; 2 the message text is a piece instead
// of "Kestrune"; 4 the host answers a null text; 8 the receiving account is negative.
//
// Invariants: the host's records, texts and blocks and the host's answer are unchanged;
// each copy equals its record field by field in fresh texts and blocks; the status command
// sends one reply per listed member whose number is the receiving account (none when the
// command does not apply), each as that account into the record's group with the account's
// own running time; nothing leaks (the sanitizer's leak check).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_host.h"
#include "host/records.h"
#include "json/document.h"
#include "json/engine/json_heap.h"
#include "json/engine/text.h"
#include "plugin/handlers.h"
#include "status/account_status.h"
#include "status/status_command.h"

namespace ks {

namespace {

// Texts and blocks of one host record, each in a block of exactly its own size so that a
// read past its end is seen, with the bytes they held when the record was handed over.
class HostMaterial {
 public:
  explicit HostMaterial(const std::vector<std::string>& pieces) : pieces_(pieces) {}
  ~HostMaterial() {
    for (auto& o : owned_) free(o.first);
  }
  // The next piece as a text, or null once the pieces are used up (every fourth is null).
  const char* text() {
    if (next_ >= pieces_.size() || next_ % 4 == 3) return skip();
    const std::string& p = pieces_[next_++];
    return static_cast<const char*>(own(p.c_str(), p.size() + 1));
  }
  // The next piece as a byte block (1, n, bytes), or null as for texts.
  const ByteBlock* block() {
    if (next_ >= pieces_.size() || next_ % 4 == 3)
      return static_cast<const ByteBlock*>(static_cast<const void*>(skip()));
    const std::string& p = pieces_[next_++];
    std::string b(8 + p.size(), '\0');
    const int32_t head[2] = {1, static_cast<int32_t>(p.size())};
    memcpy(&b[0], head, 8);
    memcpy(&b[8], p.data(), p.size());
    return static_cast<const ByteBlock*>(own(b.data(), b.size()));
  }
  // Whether every text and block still holds the bytes it was made with.
  bool unchanged() const {
    for (const auto& o : owned_)
      if (memcmp(o.first, o.second.data(), o.second.size()) != 0) return false;
    return true;
  }

 private:
  const char* skip() {
    next_++;
    return nullptr;
  }
  void* own(const void* bytes, size_t n) {
    void* p = malloc(n == 0 ? 1 : n);
    memcpy(p, bytes, n);
    owned_.push_back({p, std::string(static_cast<const char*>(bytes), n)});
    return p;
  }
  std::vector<std::string> pieces_;
  size_t next_ = 0;
  std::vector<std::pair<void*, std::string>> owned_;
};

// Compares one field of a copy with the host's record.
template <class R>
void checkField(const R& host, const R& copy, size_t off, size_t size, const char* kind) {
  const auto* h = reinterpret_cast<const unsigned char*>(&host) + off;
  const auto* c = reinterpret_cast<const unsigned char*>(&copy) + off;
  if (strcmp(kind, "Text") == 0 || strcmp(kind, "Block") == 0) {
    const void* hp;
    const void* cp;
    memcpy(&hp, h, 4);
    memcpy(&cp, c, 4);
    FUZZ_CHECK((hp == nullptr) == (cp == nullptr));
    if (hp == nullptr) return;
    FUZZ_CHECK(hp != cp);  // a fresh copy, never the host's
    if (kind[0] == 'T') {
      FUZZ_CHECK(strcmp(static_cast<const char*>(hp), static_cast<const char*>(cp)) == 0);
    } else {
      const size_t n = static_cast<const ByteBlock*>(hp)->totalSize();
      FUZZ_CHECK(static_cast<const ByteBlock*>(cp)->totalSize() == n);
      FUZZ_CHECK(memcmp(hp, cp, n) == 0);
    }
    return;
  }
  FUZZ_CHECK(memcmp(h, c, size) == 0);
}

// A host record of kind R: every byte from the material's bytes, then its texts and blocks.
template <class R>
R makeRecord(const std::string& bytes, HostMaterial& m);

#define KS_FILL_POINTER(R, name, off, size, kind) fillPointer##kind(r.name, m);
template <class T>
void fillPointerText(T& field, HostMaterial& m) {
  field = m.text();
}
template <class T>
void fillPointerBlock(T& field, HostMaterial& m) {
  field = m.block();
}
template <class T>
void fillPointerInt64(T&, HostMaterial&) {}
template <class T>
void fillPointerInt32(T&, HostMaterial&) {}
template <class T>
void fillPointerPlain(T&, HostMaterial&) {}

template <class R>
void fillBytes(R& r, const std::string& bytes) {
  auto* p = reinterpret_cast<unsigned char*>(&r);
  for (size_t i = 0; i < sizeof(R); i++)
    p[i] = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[(i * 7) % bytes.size()]);
}

#define KS_MAKE_RECORD(R, FIELDS)                              \
  template <>                                                  \
  R makeRecord<R>(const std::string& bytes, HostMaterial& m) { \
    R r;                                                       \
    fillBytes(r, bytes);                                       \
    FIELDS(KS_FILL_POINTER)                                    \
    return r;                                                  \
  }                                                            \
  void checkCopy(const R& host, const R& copy) {               \
    FIELDS(KS_CHECK_COPY_FIELD)                                \
  }
#define KS_CHECK_COPY_FIELD(R, name, off, size, kind) checkField(host, copy, off, size, #kind);

KS_MAKE_RECORD(PrivateMessageRecord, KS_PRIVATE_MESSAGE_FIELDS)
KS_MAKE_RECORD(GroupMessageRecord, KS_GROUP_MESSAGE_FIELDS)
KS_MAKE_RECORD(GuildMessageRecord, KS_GUILD_MESSAGE_FIELDS)
KS_MAKE_RECORD(EventRecord, KS_EVENT_FIELDS)
KS_MAKE_RECORD(PluginMessageRecord, KS_PLUGIN_MESSAGE_FIELDS)

// Copies the record, checks the copy and frees it, runs `handle` on the host's record and
// checks that neither the record nor its texts and blocks changed.
template <class R, class Handle>
void exercise(const R& host, HostMaterial& m, Handle handle) {
  R before;
  memcpy(&before, &host, sizeof(R));
  R* copy = copyRecord(&host);
  FUZZ_CHECK(copy != nullptr && copy != &host);
  checkCopy(host, *copy);
  freeRecord(copy);
  handle(&host);
  FUZZ_CHECK(memcmp(&before, &host, sizeof(R)) == 0);
  FUZZ_CHECK(m.unchanged());
}

// The number a member name stands for, when it is a 64-bit number: blanks, an optional sign,
// decimal digits up to the first other character (none: 0). False beyond the 64-bit range.
bool memberNumber(const char* name, int64_t* out) {
  const char* p = name;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (v > (limit - digit) / 10) return false;
    v = v * 10 + digit;
  }
  *out = negative ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

// 账号：, \r\n框架运行时间：\r\n, \r\n本账号运行时间：\r\n, \r\n当前时间：\r\n in GBK.
constexpr char kAccountLine[] = "\xD5\xCB\xBA\xC5\xA3\xBA";
constexpr char kHostTimeLine[] = "\r\n\xBF\xF2\xBC\xDC\xD4\xCB\xD0\xD0\xCA\xB1\xBC\xE4\xA3\xBA\r\n";
constexpr char kAccountTimeLine[] =
    "\r\n\xB1\xBE\xD5\xCB\xBA\xC5\xD4\xCB\xD0\xD0\xCA\xB1\xBC\xE4\xA3\xBA\r\n";
constexpr char kNowLine[] = "\r\n\xB5\xB1\xC7\xB0\xCA\xB1\xBC\xE4\xA3\xBA\r\n";
constexpr char kInfoPathEnd[] = "].\xCA\xD5\xB7\xA2\xD0\xC5\xCF\xA2";  // ].收发信息

// Marks a reply whose account time cannot be told: the member's name does not survive
// code page 936 (the command looks the member up by its code page 936 name, as listed).
const std::string kAnyTime = "\x01any";

// The replies the status command owes for this answer: for each listed member whose number
// is self, the account's running time, read by the member's position (not by its name, so
// the command's own path building is checked too).
std::vector<std::string> expectedAccountTimes(const char* answer, int64_t self) {
  std::vector<std::string> times;
  JsonDocument doc;
  doc.ParseText(answer != nullptr ? answer : "");
  JsonTextArray names;
  doc.GetMemberNames("QQlist", &names);
  JsonUtf16Array wideNames;
  doc.GetMemberNamesUtf16(Utf16ByteView::ofText(u"QQlist"), &wideNames);
  FUZZ_CHECK(wideNames.size() == names.size());
  for (int32_t i = 0; i < names.size(); i++) {
    int64_t n;
    if (!memberNumber(names[i], &n) || n != self) continue;
    const Utf16ByteString back = gbkToUtf16(names[i]);
    const Utf16ByteString& wide = wideNames[i];
    if (back.length() != wide.length() ||
        memcmp(back.units(), wide.units(), 2 * static_cast<size_t>(wide.length())) != 0) {
      times.push_back(kAnyTime);
      continue;
    }
    const std::string path = "QQlist[" + std::to_string(i) + kInfoPathEnd;
    HeapText info(doc.GetText(path.c_str()));
    HeapText time(accountRunningTime(info.get()));
    times.push_back(time.get() != nullptr ? time.get() : "");
  }
  return times;
}

}  // namespace

int fuzzOneInput(const uint8_t* data, size_t size) {
  createJsonHeap();
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t cut = rest.find('\0');
  const std::string answerText = rest.substr(0, cut);
  const std::string material = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
  std::vector<std::string> pieces;
  for (size_t a = 0; a <= material.size();) {
    size_t b = material.find('\0', a);
    if (b == std::string::npos) b = material.size();
    pieces.push_back(material.substr(a, b - a));
    a = b + 1;
  }

  // The host's answer, in a block of its own size; it must stay as it was.
  const bool nullAnswer = (flags & 4) != 0;
  char* answer = static_cast<char*>(malloc(answerText.size() + 1));
  memcpy(answer, answerText.c_str(), answerText.size() + 1);
  fuzzhost::install(nullAnswer ? nullptr : answer);

  {
    HostMaterial m(pieces);
    exercise(makeRecord<PrivateMessageRecord>(material, m), m,
             [](const PrivateMessageRecord* r) { FUZZ_CHECK(defaultPrivateHandler(r) == 0); });
    exercise(makeRecord<GuildMessageRecord>(material, m), m,
             [](const GuildMessageRecord* r) { FUZZ_CHECK(defaultGuildHandler(r) == 0); });
    exercise(makeRecord<EventRecord>(material, m), m,
             [](const EventRecord* r) { FUZZ_CHECK(defaultEventHandler(r) == 0); });
    exercise(makeRecord<PluginMessageRecord>(material, m), m, [](const PluginMessageRecord* r) {
      char* reply = defaultPluginMessageHandler(r);
      FUZZ_CHECK((reply == nullptr) == (r->replyText == nullptr));
      FUZZ_CHECK(reply == nullptr || (reply != r->replyText && strcmp(reply, r->replyText) == 0));
      textFree(reply);
    });
  }

  HostMaterial m(pieces);
  GroupMessageRecord group = makeRecord<GroupMessageRecord>(material, m);
  const int64_t self = (flags & 8) ? -10001 : 10001;
  group.selfAccount = self;
  group.fromAccount = (flags & 1) ? self + 1 : self;
  if ((flags & 2) == 0) group.messageText = "Kestrune";
  const bool command = group.fromAccount == group.selfAccount && group.messageText != nullptr &&
                       strcmp(group.messageText, "Kestrune") == 0;
  exercise(group, m, [](const GroupMessageRecord* r) { FUZZ_CHECK(handleGroupMessage(r) == 0); });
  FUZZ_CHECK(memcmp(answer, answerText.c_str(), answerText.size() + 1) == 0);

  const std::vector<fuzzhost::SentReply>& sent = fuzzhost::sent();
  FUZZ_CHECK(fuzzhost::listCalls() == (command ? 1 : 0));
  const std::vector<std::string> times =
      command ? expectedAccountTimes(nullAnswer ? nullptr : answer, self)
              : std::vector<std::string>();
  FUZZ_CHECK(sent.size() == times.size());
  const std::string head = kAccountLine + std::to_string(self) + kHostTimeLine;
  for (size_t i = 0; i < sent.size(); i++) {
    const fuzzhost::SentReply& s = sent[i];
    FUZZ_CHECK(s.key == fuzzhost::kPluginKey);
    FUZZ_CHECK(s.account == self && s.group == group.groupNumber && s.flag == 0);
    FUZZ_CHECK(s.text.compare(0, head.size(), head) == 0);
    FUZZ_CHECK(s.text.find(kAccountTimeLine, head.size()) != std::string::npos);
    if (times[i] != kAnyTime)
      FUZZ_CHECK(s.text.find(kAccountTimeLine + times[i] + kNowLine, head.size()) !=
                 std::string::npos);
  }
  free(answer);
  return 0;
}

}  // namespace ks

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ks::fuzzOneInput(data, size);
}

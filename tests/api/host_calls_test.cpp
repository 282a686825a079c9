// Every host-function method against a recording host: the words the host function receives
// (key first, each argument's words, defaults, scratch addresses for left-out by-address
// arguments), the result conversion, and the empty result when the function is missing.
// The expectations come from host_functions.txt, a transcription of the host's function
// list kept with the tests; the calls are made through the method table, one per line of
// the plug-in's own list.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/host_call.h"
#include "api/host_functions.h"
#include "api/text_code_parser.h"
#include "platform/platform.h"
#include "tests/api/api_test_support.h"

namespace ks {

namespace {

using devhost::RecordingStub;

// ---- the transcribed list -------------------------------------------------------------

struct FixtureArg {
  std::string kind;  // L i b d t y p &L &i &t &y &L[] &R &R[]
  bool optional = false;
  // Set by "=value" after the kind. When such an argument is left out of a call, expectWords
  // expects this value in its words instead of zero.
  bool hasDefault = false;
  int64_t defaultValue = 0;
};

// One line of the list, "name (kinds) → result". The result is written as Outcome::kind writes it,
// with "-" for none, so the two compare as plain text.
struct FixtureEntry {
  std::string name;  // UTF-8
  std::vector<FixtureArg> args;
  std::string result;
};

// Strips spaces only; a text of nothing but spaces becomes empty, which is how fixture() knows a
// blank line.
std::string trim(std::string s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Parsed on first use and then shared by the tests. The order of the lines matters: entry i is
// held against row i of kMethods and of kHostFunctions.
const std::vector<FixtureEntry>& fixture() {
  static const std::vector<FixtureEntry> entries = [] {
    static const char8_t text[] =
#include "host_functions_fixture.inc"
        ;
    std::vector<FixtureEntry> out;
    std::istringstream in(std::string(reinterpret_cast<const char*>(text)));
    std::string line;
    while (std::getline(in, line)) {
      if (trim(line).empty()) continue;
      FixtureEntry e;
      // The arguments lie between the first " (" and the last ") ". For "f (L, i?=-1) → b" that is
      // "L, i?=-1", and the arrow is then searched from the closing bracket on.
      size_t open = line.find(" ("), close = line.rfind(") ");
      e.name = line.substr(0, open);
      std::string args = line.substr(open + 2, close - open - 2);
      // The arrow takes 3 bytes in UTF-8, hence the + 3.
      e.result = trim(line.substr(line.find("\xE2\x86\x92", close) + 3));  // after the arrow
      std::istringstream as(args);
      std::string a;
      while (std::getline(as, a, ',')) {
        a = trim(a);
        if (a.empty()) continue;
        FixtureArg fa;
        // The default is cut off before the ? is looked for, because the ? stands in front of it:
        // "i?=-1" gives default -1, then optional, then kind "i". Base 0 lets stoll read
        // hexadecimal values as well as decimal ones.
        size_t eq = a.find('=');
        if (eq != std::string::npos) {
          fa.hasDefault = true;
          fa.defaultValue = std::stoll(trim(a.substr(eq + 1)), nullptr, 0);
          a = trim(a.substr(0, eq));
        }
        if (!a.empty() && a.back() == '?') {
          fa.optional = true;
          a.pop_back();
        }
        fa.kind = a;
        e.args.push_back(fa);
      }
      out.push_back(e);
    }
    return out;
  }();
  return entries;
}

// L and d are 8 bytes wide and y is an address plus a count. Each other kind, the by-address ones
// included, takes one 32-bit word.
int wordsOfKind(const std::string& k) {
  return (k == "L" || k == "d" || k == "y") ? 2 : 1;
}

// The kinds as the transcribed list writes them; by type, both kinds of arrays are one
// (the plug-in holds them in the same variable type).
std::string kindsText(const FixtureEntry& e, bool byType) {
  std::string s;
  for (const FixtureArg& a : e.args) {
    if (!s.empty()) s += ", ";
    s += byType && (a.kind == "&L[]" || a.kind == "&R[]") ? "&A[]" : a.kind;
    // Defaults do not show in this text. They are checked through the words sent when the argument
    // is left out.
    if (a.optional) s += "?";
  }
  return s;
}

// The kinds of a line of the plug-in's list, as data, in the same form.
std::string kindsText(std::span<const HostArgKind> kinds) {
  std::string s;
  for (const HostArgKind& k : kinds) {
    if (!s.empty()) s += ", ";
    s += writtenForm(k.code);
    if (k.optional()) s += "?";
  }
  return s;
}

// Goes through UTF-16. A UTF-8 text never has more UTF-16 units than bytes, so size + 1 units hold
// it with its terminator, and 4 bytes per unit are ample for GBK. The length -1 makes the
// terminator count in n and m, hence m - 1; a failed conversion gives the empty text.
std::string gbk(const std::string& utf8) {
  std::u16string w(utf8.size() + 1, u'\0');
  int n = plat::MultiByteToWideChar(plat::kCodePageUtf8, 0, utf8.c_str(), -1, w.data(),
                                    static_cast<int>(w.size()));
  std::string out(4 * w.size(), '\0');
  int m = plat::WideCharToMultiByte(plat::kCodePageGbk, 0, w.data(), n, out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(m > 0 ? static_cast<size_t>(m - 1) : 0);
  return out;
}

// ---- sentinels --------------------------------------------------------------------------

constexpr int kPositions = 16;

// An address as the single 32-bit word that stands for it among a host function's arguments.
uint32_t word(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}
// The halves differ and both carry the position, so swapped halves and shifted arguments show.
// sentinelL(3) is 0x2200000311000003, expected as the word 0x11000003 followed by 0x22000003.
uint64_t sentinelL(int j) {
  return (uint64_t{0x22000000u + j} << 32) | (0x11000000u + j);
}
int32_t sentinelI(int j) {
  return 0x33000000 + j;
}
// A quarter is exact in binary, so the bits can be compared without rounding.
double sentinelD(int j) {
  return j + 0.25;
}
uint32_t sentinelP(int j) {
  return 0x44000000u + j;
}

// The caller's side of one call: a sentinel value for every kind at every position.
struct Env {
  // Argument positions count from 1, so index 0 of these arrays is not used by a call and there is
  // room for 15 arguments.
  std::string texts[kPositions];
  std::string bytes[kPositions];
  int64_t int64Var[kPositions] = {};
  int32_t int32Var[kPositions] = {};
  HeapText textVar[kPositions];
  ByteArray bytesVar[kPositions];
  HostArray arrayVar[kPositions];
  // The stub writes 16 bytes through a given &R argument, which stays inside the 64 of one record.
  alignas(8) unsigned char record[kPositions][64] = {};

  // The contents name their position: texts[3] is "t3" and bytes[3] is "bbbbb3". Arguments point
  // straight into these strings, so they must not change until the checks after the call are done.
  Env() {
    for (int j = 0; j < kPositions; j++) {
      texts[j].push_back('t');
      texts[j].append(std::to_string(j));
      bytes[j].append(5, 'b');
      bytes[j].append(std::to_string(j));
    }
  }
  // The address the host must receive for a given by-address argument at position j.
  uint32_t variable(const std::string& kind, int j) {
    if (kind == "&L") return word(&int64Var[j]);
    if (kind == "&i") return word(&int32Var[j]);
    if (kind == "&t") return word(&textVar[j]);
    if (kind == "&y") return word(&bytesVar[j]);
    if (kind == "&L[]" || kind == "&R[]") return word(&arrayVar[j]);
    return word(record[j]);  // &R
  }
  // Tests against the address range of the whole Env, not just the variable of one kind, so a
  // left-out argument that reaches the wrong member is caught as well. This works because the
  // variables are arrays inside the object.
  bool isVariable(uint32_t w) {
    const auto* lo = reinterpret_cast<const unsigned char*>(this);
    uint32_t a = word(lo), b = word(lo + sizeof *this);
    return w >= a && w < b;
  }
};

// Gives the sentinel and the kind letter for a parameter type. The general template has no body,
// so a method with a parameter type that is not listed below fails to compile instead of going
// untested.
template <class T>
struct Make;
template <>
struct Make<int64_t> {
  static int64_t get(Env&, int j) { return static_cast<int64_t>(sentinelL(j)); }
  static constexpr const char* kind = "L";
};
template <>
struct Make<int32_t> {
  static int32_t get(Env&, int j) { return sentinelI(j); }
  static constexpr const char* kind = "i";
};
template <>
struct Make<bool> {
  static bool get(Env&, int) { return true; }
  static constexpr const char* kind = "b";
};
template <>
struct Make<double> {
  static double get(Env&, int j) { return sentinelD(j); }
  static constexpr const char* kind = "d";
};
template <>
struct Make<const char*> {
  static const char* get(Env& e, int j) { return e.texts[j].c_str(); }
  static constexpr const char* kind = "t";
};
template <>
struct Make<ByteSpan> {
  static ByteSpan get(Env& e, int j) { return ByteSpan(e.bytes[j].data(), e.bytes[j].size()); }
  static constexpr const char* kind = "y";
};
template <>
struct Make<Routine> {
  static Routine get(Env&, int j) {
    return Routine(reinterpret_cast<const void*>(static_cast<uintptr_t>(sentinelP(j))));
  }
  static constexpr const char* kind = "p";
};
template <>
struct Make<int64_t*> {
  static int64_t* get(Env& e, int j) { return &e.int64Var[j]; }
  static constexpr const char* kind = "&L";
};
template <>
struct Make<int32_t*> {
  static int32_t* get(Env& e, int j) { return &e.int32Var[j]; }
  static constexpr const char* kind = "&i";
};
template <>
struct Make<HeapText*> {
  static HeapText* get(Env& e, int j) { return &e.textVar[j]; }
  static constexpr const char* kind = "&t";
};
template <>
struct Make<ByteArray*> {
  static ByteArray* get(Env& e, int j) { return &e.bytesVar[j]; }
  static constexpr const char* kind = "&y";
};
template <>
struct Make<HostArray*> {
  static HostArray* get(Env& e, int j) { return &e.arrayVar[j]; }
  // One C++ type serves both &L[] and &R[], so the type alone cannot say which is meant; kindsText
  // writes the same "&A[]" when asked by type.
  static constexpr const char* kind = "&A[]";
};
template <>
struct Make<void*> {
  static void* get(Env& e, int j) { return e.record[j]; }
  static constexpr const char* kind = "&R";
};

// A required argument ignores the given flag: it is passed even in the run that leaves the
// optional ones out.
template <class T>
struct Arg {
  static T get(Env& e, int j, bool) { return Make<T>::get(e, j); }
  static std::string kind() { return Make<T>::kind; }
};
// An optional argument is either T's usual sentinel or an empty Opt<T>. Its kind is T's with a ?
// added, the form the list uses.
template <class T>
struct Arg<Opt<T>> {
  static Opt<T> get(Env& e, int j, bool given) {
    return given ? Opt<T>(Make<T>::get(e, j)) : Opt<T>();
  }
  static std::string kind() { return std::string(Make<T>::kind) + "?"; }
};

// ---- what a method returned --------------------------------------------------------------

struct Outcome {
  // The kind comes from the overload chosen for the method's return type, so a wrong return type
  // shows even where the values happen to agree. The value holds 0 or 1 for b, the size for y, and
  // 1 for a parser that is not null.
  std::string kind;
  std::string text;
  int64_t value = 0;
};

// Invoker::result() passes an empty HeapText through here, so get() has to give a text even then;
// std::string cannot be made from null.
Outcome outcome(HeapText r) {
  return {"t", std::string(r.get()), 0};
}
Outcome outcome(bool r) {
  return {"b", "", r ? 1 : 0};
}
Outcome outcome(int32_t r) {
  return {"i", "", r};
}
Outcome outcome(int64_t r) {
  return {"L", "", r};
}
Outcome outcome(ByteArray r) {
  return {"y", "", r.size()};
}
// Notes whether there is a parser, then releases it, so the Outcome keeps no pointer to it.
// Invoker::result() comes through here with null.
Outcome outcome(TextCodeParser* r) {
  Outcome o{"TextCodeParser", "", r != nullptr};
  releaseTextCodeParser(r);
  return o;
}

template <class M>
struct Invoker;
// Takes the type of a method pointer apart. Everything the tests need to know about a method
// follows from R and A, so nothing has to be written by hand for a new one.
template <class R, class... A>
struct Invoker<R (HostApi::*)(A...)> {
  static std::string kinds() {
    std::string s;
    ((s += (s.empty() ? "" : ", ") + Arg<A>::kind()), ...);
    return s;
  }
  static int words() { return hostcall::wordsOf<A...>(); }
  // An empty R{} is passed only to select the outcome overload; no method is called. void has no
  // value to pass and gets the list's "-" directly.
  static std::string result() {
    if constexpr (std::is_void_v<R>)
      return "-";
    else
      return outcome(R{}).kind;
  }
  // Calls the method through its method-table slot.
  static Outcome call(HostApi& api, const void* slot, Env& env, bool given) {
    return callWith(api, slot, env, given, std::index_sequence_for<A...>{});
  }
  template <size_t... I>
  static Outcome callWith(HostApi& api, const void* slot, Env& env, bool given,
                          std::index_sequence<I...>) {
    using Fn = R(KS_STDCALL*)(HostApi*, A...);
    // A slot is called as a plain function with the object as its first parameter, as a caller
    // using the table would do. The cast holds only if the slot belongs to the method that R and A
    // were taken from; callers keep to this by using the same index for kMethods and the table.
    Fn fn = reinterpret_cast<Fn>(const_cast<void*>(slot));
    if constexpr (std::is_void_v<R>) {
      fn(&api, Arg<A>::get(env, static_cast<int>(I) + 1, given)...);
      return {"-", "", 0};
    } else {
      return outcome(fn(&api, Arg<A>::get(env, static_cast<int>(I) + 1, given)...));
    }
  }
};

// Plain function pointers hide the differing method types, so all methods fit in one array and a
// loop can run over them.
struct MethodCase {
  const char8_t* name;
  std::string (*kinds)();
  int (*words)();
  std::string (*result)();
  Outcome (*call)(HostApi&, const void*, Env&, bool);
};

// Each line of the .def becomes one row, so row i follows the order of the .def and must belong to
// table slot kFirstFunctionSlot + i. The rule and the arguments after it are ignored here; the
// kinds come from the method's real type.
const MethodCase kMethods[] = {
#define KS_HOST_FN(name, res, rule, ...)                                                  \
  {u8"" #name, &Invoker<decltype(&HostApi::name)>::kinds,                                 \
   &Invoker<decltype(&HostApi::name)>::words, &Invoker<decltype(&HostApi::name)>::result, \
   &Invoker<decltype(&HostApi::name)>::call},
#include "api/host_functions.def"
#undef KS_HOST_FN
};
constexpr int kMethodCount = sizeof kMethods / sizeof kMethods[0];

std::string utf8(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}
// Names as the list writes them (narrow literals are GBK).
#define U8(s) utf8(u8"" s)

// Methods whose host function receives something else than their arguments; each has tests
// of its own (rules_test.cpp). The converters call no host function at all.
const std::vector<std::string> kOwnTests = {U8("上传好友图片"),
                                            U8("上传群图片"),
                                            U8("上传好友语音"),
                                            U8("上传群语音"),
                                            U8("上传小视频"),
                                            U8("上传频道图片"),
                                            U8("构造卡片消息文本代码"),
                                            U8("修改资料"),
                                            U8("群聊签到"),
                                            U8("创建Ferrowin文本代码解析类对象"),
                                            U8("QQ列表_二维码登录_拉取二维码"),
                                            U8("取私信频道Id"),
                                            U8("群权限_设置群发言频率"),
                                            U8("群权限_设置群查找方式"),
                                            U8("置群内消息通知"),
                                            U8("取收款链接"),
                                            U8("重载自身")};
const std::vector<std::string> kNoHostFunction = {U8("SilkDecode"), U8("SilkEncode"),
                                                  U8("AmrEncode")};

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

// Host functions that take the arguments in another order (1-based positions).
std::vector<int> argumentOrder(const FixtureEntry& e) {
  // Each number is a method position, listed in the order the host takes them. Here argument 5
  // moves to the end, after 11; in the next case argument 4 comes right after 1, and 5 goes last.
  if (e.name == U8("发送群公告")) return {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5};
  if (e.name == U8("上传频道文件")) return {1, 4, 2, 3, 6, 7, 5};
  std::vector<int> order;
  for (size_t k = 0; k < e.args.size(); k++) order.push_back(static_cast<int>(k) + 1);
  return order;
}

// Starts at 1 for the key. Arguments L, t and y give 1 + 2 + 1 + 2 = 6. A changed argument order
// does not alter the sum.
int fixtureWords(const FixtureEntry& e) {
  int n = 1;
  for (const FixtureArg& a : e.args) n += wordsOfKind(a.kind);
  return n;
}

bool isByAddress(const std::string& k) {
  return !k.empty() && k[0] == '&';
}

// What the stub saw at one word during the call.
struct Seen {
  // Filled while the stub runs, because the scratch memory of a left-out argument need not outlast
  // the call.
  std::string text;
  bool zero = false;  // the scratch memory behind the word was zero
};

// The halves are non-zero and differ, so a result cut to 32 bits or with its halves swapped fails
// expectAnswer.
constexpr uint64_t kAnswerL = 0x6600000177000002ull;
constexpr uint32_t kAnswerI = 0x55000001u;

// A method without a result gets a non-zero answer too; expectAnswer has no value to compare for
// it.
void configureAnswer(RecordingStub* s, const std::string& result) {
  if (result == "t")
    s->answerText("answer");
  else if (result == "b")
    s->answer(2);  // any non-zero answer reads as true
  else if (result == "i")
    s->answer(kAnswerI);
  else if (result == "L")
    s->answer(kAnswerL);
  else
    s->answer(0x12345678);
}

struct Layout {
  std::string kind;  // of the argument this word starts, "" for a second word
  int position = 0;
  bool given = true;
};

// The stub's action: look at each word as the list says and answer by-address arguments,
// given ones in the caller's variables, left-out ones in the scratch variables.
void watch(RecordingStub* s, const std::vector<Layout>& layout, std::vector<Seen>* seen) {
  s->onCall([layout, seen](const uint32_t* w) {
    seen->assign(layout.size(), Seen{});
    (*seen)[0].text = devhost::rawTextAt(w[0]);
    for (size_t k = 1; k < layout.size(); k++) {
      const Layout& l = layout[k];
      if (l.kind == "t") (*seen)[k].text = devhost::rawTextAt(w[k]);
      if (!isByAddress(l.kind) || w[k] == 0) continue;
      const auto* mem = reinterpret_cast<const unsigned char*>(static_cast<uintptr_t>(w[k]));
      size_t n = l.kind == "&R" ? 64 : (l.kind == "&L" ? 8 : 4);
      if (!l.given) {
        bool z = true;
        for (size_t b = 0; b < n; b++) z = z && mem[b] == 0;
        (*seen)[k].zero = z;
      }
      if (l.kind == "&L")
        devhost::storeInt64(w[k], 0x7000000000000007);
      else if (l.kind == "&i")
        devhost::storeInt32(w[k], 0x7007);
      else if (l.kind == "&t")
        devhost::storeText(w[k], "host-text");
      else if (l.kind == "&y" || l.kind == "&L[]" || l.kind == "&R[]")
        devhost::storeBlock(w[k], "abc", 3);
      else if (l.kind == "&R")
        memset(reinterpret_cast<void*>(static_cast<uintptr_t>(w[k])), 0x5A, 16);
    }
  });
}

// Makes one entry per word, so that layout[k] describes w[k]. Entry 0 is the key, and a two-word
// kind adds an entry with an empty kind, which watch passes over: arguments L, t give "", "L", "",
// "t". A required argument counts as given in both runs.
std::vector<Layout> layoutOf(const FixtureEntry& e, bool given) {
  std::vector<Layout> layout(1);
  for (int p : argumentOrder(e)) {
    const FixtureArg& a = e.args[static_cast<size_t>(p - 1)];
    layout.push_back({a.kind, p, given || !a.optional});
    if (wordsOfKind(a.kind) == 2) layout.push_back({"", p, true});
  }
  return layout;
}

void expectWords(const FixtureEntry& e, bool given, Env& env, const devhost::RecordedCall& call,
                 const std::vector<Seen>& seen) {
  const std::vector<uint32_t>& w = call.words;
  EXPECT_EQ(seen[0].text, "KEY-1") << "the plug-in key goes first";
  size_t k = 1;
  for (int p : argumentOrder(e)) {
    const FixtureArg& a = e.args[static_cast<size_t>(p - 1)];
    bool g = given || !a.optional;
    SCOPED_TRACE("argument " + std::to_string(p) + " (" + a.kind + (g ? "" : ", left out") + ")");
    const std::string& kd = a.kind;
    if (kd == "L" || kd == "d") {
      uint64_t v = 0;
      if (g && kd == "L") v = sentinelL(p);
      if (g && kd == "d") {
        double d = sentinelD(p);
        memcpy(&v, &d, 8);
      }
      if (!g && a.hasDefault) v = static_cast<uint64_t>(a.defaultValue);
      EXPECT_EQ(w[k], static_cast<uint32_t>(v));
      EXPECT_EQ(w[k + 1], static_cast<uint32_t>(v >> 32));
    } else if (kd == "i") {
      EXPECT_EQ(w[k], static_cast<uint32_t>(g ? sentinelI(p) : a.hasDefault ? a.defaultValue : 0));
    } else if (kd == "b") {
      EXPECT_EQ(w[k], g ? 1u : 0u);
    } else if (kd == "p") {
      EXPECT_EQ(w[k], g ? sentinelP(p) : 0u);
    } else if (kd == "t") {
      EXPECT_NE(w[k], 0u) << "a text never goes as null";
      EXPECT_EQ(seen[k].text, g ? env.texts[p] : "");
    } else if (kd == "y") {
      EXPECT_EQ(w[k], g ? word(env.bytes[p].data()) : 0u);
      EXPECT_EQ(w[k + 1], g ? static_cast<uint32_t>(env.bytes[p].size()) : 0u);
    } else if (g) {
      EXPECT_EQ(w[k], env.variable(kd, p)) << "the caller's variable";
    } else {
      EXPECT_NE(w[k], 0u) << "a scratch variable, never null";
      EXPECT_FALSE(env.isVariable(w[k])) << "not one of the caller's variables";
      EXPECT_TRUE(seen[k].zero) << "the scratch variable is zeroed before the call";
    }
    // What the host wrote reaches given variables only.
    if (isByAddress(kd) && g) {
      if (kd == "&L") {
        EXPECT_EQ(env.int64Var[p], 0x7000000000000007);
      } else if (kd == "&i") {
        EXPECT_EQ(env.int32Var[p], 0x7007);
      } else if (kd == "&t") {
        EXPECT_STREQ(env.textVar[p].get(), "host-text");
      } else if (kd == "&y") {
        EXPECT_EQ(env.bytesVar[p].size(), 3);
      } else if (kd == "&L[]" || kd == "&R[]") {
        EXPECT_NE(env.arrayVar[p].block(), nullptr);
      }
    }
    k += static_cast<size_t>(wordsOfKind(kd));
  }
  EXPECT_EQ(k, w.size());
}

// With found false the empty result is expected: "", false or 0. The kind must match in both
// cases.
void expectAnswer(const std::string& result, const Outcome& o, bool found) {
  EXPECT_EQ(o.kind, result);
  if (result == "t") {
    EXPECT_EQ(o.text, found ? "answer" : "");
  } else if (result == "b") {
    EXPECT_EQ(o.value, found ? 1 : 0);
  } else if (result == "i") {
    EXPECT_EQ(o.value, found ? static_cast<int32_t>(kAnswerI) : 0);
  } else if (result == "L") {
    EXPECT_EQ(o.value, found ? static_cast<int64_t>(kAnswerL) : 0);
  }
}

TEST(HostApiMethods, SlotsFollowTheHostFunctionList) {
  const auto& fx = fixture();
  // The loop uses one index for three lists, so their lengths must agree before it starts.
  ASSERT_EQ(fx.size(), static_cast<size_t>(kHostFunctionCount));
  ASSERT_EQ(kMethodCount, static_cast<int>(fx.size()));
  ASSERT_EQ(kHostFunctionCount, kMethodCount);
  for (int i = 0; i < kMethodCount; i++) {
    const FixtureEntry& e = fx[static_cast<size_t>(i)];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(utf8(kMethods[i].name), e.name) << "slot " << HostApi::kFirstFunctionSlot + i;
    EXPECT_EQ(utf8(kHostFunctions[i].nameUtf8), e.name);
    EXPECT_EQ(std::string(kHostFunctions[i].name), gbk(e.name)) << "looked up as GBK bytes";
    // This comparison uses the C++ types, which cannot tell the array kinds apart; the next one
    // uses the kinds kept as data, which can.
    EXPECT_EQ(kMethods[i].kinds(), kindsText(e, true));
    EXPECT_EQ(kindsText(kHostFunctions[i].kinds), kindsText(e, false)) << "the kinds as data";
    EXPECT_EQ(kMethods[i].result(), e.result);
    // An optional argument before a required one is written as omit, never at the end.
    std::span<const HostArgKind> kinds = kHostFunctions[i].kinds;
    EXPECT_TRUE(kinds.empty() || kinds.back().use != HostArgUse::kOptionalInMiddle);
  }
}

TEST(HostApiMethods, EachMethodPassesItsArgumentsWordByWord) {
  const auto& fx = fixture();
  ASSERT_EQ(kMethodCount, static_cast<int>(fx.size()));
  int checked = 0;
  for (int i = 0; i < kMethodCount; i++) {
    const FixtureEntry& e = fx[static_cast<size_t>(i)];
    if (contains(kOwnTests, e.name) || contains(kNoHostFunction, e.name)) continue;
    if (utf8(kMethods[i].name) != e.name) continue;  // reported by the slot test
    SCOPED_TRACE(e.name);
    int n = fixtureWords(e);
    // Must hold before any call, since the stub below is set up for n words.
    ASSERT_EQ(kMethods[i].words(), n) << "stack words";
    // The slot comes from the shared object's table but is called on host.api, so a slot has to
    // work on the object passed to it, not on the shared one.
    const void* slot = hostApi().methodTable()[HostApi::kFirstFunctionSlot + i];
    // A method without optional arguments passes the same words in both runs.
    for (bool given : {true, false}) {
      SCOPED_TRACE(given ? "every argument given" : "optional arguments left out");
      FakeHost host;
      // add also hands the new table text to host.api; without that the method could not find the
      // stub.
      RecordingStub* s = host.add(gbk(e.name), n);
      ASSERT_NE(s, nullptr);
      configureAnswer(s, e.result);
      std::vector<Seen> seen;
      watch(s, layoutOf(e, given), &seen);
      // A new Env for each run, so that values the stub stored in the first cannot satisfy the
      // checks of the second.
      auto env = std::make_unique<Env>();
      Outcome o = kMethods[i].call(host.api, slot, *env, given);
      // Stops the test if this fails, because calls()[0] is read next.
      ASSERT_EQ(s->callCount(), 1);
      expectWords(e, given, *env, s->calls()[0], seen);
      expectAnswer(e.result, o, true);
    }
    checked++;
  }
  // A misspelt name in either exception list matches no method, which leaves the count one too
  // high and fails here. The two lists must share no name, or a method would be subtracted twice.
  EXPECT_EQ(checked, kMethodCount - static_cast<int>(kOwnTests.size() + kNoHostFunction.size()));
}

TEST(HostApiMethods, MissingFunctionIsNeverCalledAndGivesTheEmptyResult) {
  const auto& fx = fixture();
  ASSERT_EQ(kMethodCount, static_cast<int>(fx.size()));
  for (int i = 0; i < kMethodCount; i++) {
    const FixtureEntry& e = fx[static_cast<size_t>(i)];
    // The methods with tests of their own stay in, unless they return a parser: however they
    // change their words, they must cope with a missing function as well.
    if (contains(kNoHostFunction, e.name) || e.result == "TextCodeParser") continue;
    SCOPED_TRACE(e.name);
    // A table naming every other function: the one asked for is absent.
    FakeHost host;
    // With another function in the table, the lookup has to fail by name and not just because the
    // table is empty.
    RecordingStub* other = host.add("other", fixtureWords(e));
    auto env = std::make_unique<Env>();
    // The old values are not empty, and the numbers differ by position, so an output that was
    // cleared or written shows afterwards.
    for (int j = 0; j < kPositions; j++) {
      env->int64Var[j] = 0x5151 + j;
      env->int32Var[j] = 0x6161 + j;
      env->textVar[j] = HeapText(textCopy("old"));
      env->bytesVar[j] = ByteArray::copyOf("old", 3);
    }
    // All arguments are given, so the by-address ones point at the variables filled above and not
    // at scratch memory.
    Outcome o = kMethods[i].call(host.api, hostApi().methodTable()[HostApi::kFirstFunctionSlot + i],
                                 *env, true);
    EXPECT_EQ(other->callCount(), 0);
    expectAnswer(e.result, o, false);
    // By-address arguments keep their contents (取私信频道Id and the QR code download
    // reset their outputs by their own rules).
    if (e.name == U8("取私信频道Id") || e.name == U8("QQ列表_二维码登录_拉取二维码")) continue;
    // Checks all positions, including those the method has no argument for.
    for (int j = 0; j < kPositions; j++) {
      SCOPED_TRACE("position " + std::to_string(j));
      EXPECT_EQ(env->int64Var[j], 0x5151 + j);
      EXPECT_EQ(env->int32Var[j], 0x6161 + j);
      EXPECT_STREQ(env->textVar[j].get(), "old") << "a by-address text keeps its old text";
      EXPECT_EQ(env->bytesVar[j].size(), 3);
    }
  }
}

}  // namespace

}  // namespace ks

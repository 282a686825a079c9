// Finding host functions in the API table text, and the object that keeps the key and table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "api/host_api.h"
#include "api/host_functions.h"
#include "base/gbk_literal.h"
#include "base/text.h"
#include "tests/api/api_test_support.h"

namespace ks {

namespace {

TEST(TextBetween, FindsTheValueBetweenTheMarkers) {
  struct Case {
    const char* source;
    const char* start;
    const char* end;
    const char* expected;
  } cases[] = {
      {"a=1;b=2;", "b=", ";", "2"},
      {"a=1;b=2;", "a=", ";", "1"},
      {"a=;", "a=", ";", ""},   // both found, nothing between
      {"a=1", "a=", ";", ""},   // no end marker
      {"a=1;", "x=", ";", ""},  // no start marker
      {"", "a", ";", ""},
      {nullptr, "a", ";", ""},
      {"k\"v\"", KS_GBK("k#引号"), KS_GBK("#引号"), "v"},  // "#引号" stands for a double quote
      {"AB;AB=1;", "AB=", ";", "1"},
      // 0x81 0x41 is one GBK character: the 'A' in it is no match, the later "AB=" is.
      {"\x81"
       "AB=1;AB=2;",
       "AB=", ";", "2"},
      {"\x81"
       "A"
       "B=9;",
       "AB=", ";", ""},
      // A single-byte character after a double-byte one is a character of its own.
      {"\xB0\xA1"
       "AB=3;",
       "AB=", ";", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source ? c.source : "(null)");
    EXPECT_STREQ(TextBetween(c.source, c.start, c.end).get(), c.expected);
  }
}

TEST(LookupAddress, ReadsTheTableAsTheHostWritesIt) {
  struct Case {
    const char* table;
    const char* name;
    int32_t expected;
  } cases[] = {
      {"{\"a\":1,\"b\":22,\"c\":333}", "b", 22},
      {"{\"a\":1,\"b\":22,\"c\":333}", "c", 333},  // last entry: through the closing brace
      {"{\"a\":1,\"b\":22}", "a", 1},
      {"{\"a\":,\"b\":22}", "a", 0},              // key followed by a comma: no digits
      {"{\"a\":   77,\"b\":2}", "a", 77},         // blanks before the digits
      {"{\"a\": 77 trailing,\"b\":2}", "a", 77},  // anything after the digits is ignored
      {"{\"ab\":5,\"a\":6}", "a", 6},             // a name that is a prefix of another
      {"{\"a\":6,\"ab\":5}", "ab", 5},
      {"{\"a\":1,\"a\":2}", "a", 1},    // the first occurrence counts
      {"{\"a\":x12,\"b\":2}", "a", 0},  // not digits
      {"{\"a\":-5,\"b\":2}", "a", -5},
      {"{\"a\":12", "a", 0},  // no comma, no closing brace
      {"{\"A\":3}", "a", 0},  // case matters
      {"", "a", 0},
      {"{\"a\":4294967295}", "a", -1},  // a 32-bit address above 2^31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " / " + c.name);
    HostApi api;
    api.SetKeyAndTable("k", c.table);
    EXPECT_EQ(api.LookupAddress(c.name), c.expected);
  }
}

TEST(LookupAddress, NeverReadsPastTheTable) {
  // The table and the name sit at the very end of heap blocks (AddressSanitizer).
  for (const char* t : {"{\"a\":", "{\"a\":1", "{\"a\"", "{\"a", "{"}) {
    HostApi api;
    api.SetKeyAndTable("k", t);
    HeapText name(textCopy("a"));
    EXPECT_EQ(api.LookupAddress(name.get()), 0) << t;
  }
}

TEST(HostApiObject, KeepsItsOwnCopiesOfKeyAndTable) {
  char key[] = "key-1";
  char table[] = "{\"f\":9}";
  HostApi api;
  EXPECT_STREQ(api.pluginKey(), "");
  EXPECT_EQ(api.LookupAddress("f"), 0) << "before the handshake nothing is found";
  api.SetKeyAndTable(key, table);
  key[0] = 'X';
  table[6] = '1';
  EXPECT_STREQ(api.pluginKey(), "key-1");
  EXPECT_EQ(api.LookupAddress("f"), 9);
  api.SetKeyAndTable(nullptr, "{\"g\":3}");  // a second handshake replaces both
  EXPECT_STREQ(api.pluginKey(), "");
  EXPECT_EQ(api.LookupAddress("f"), 0);
  EXPECT_EQ(api.LookupAddress("g"), 3);
  // The object's own texts handed back in: kept, not freed before they are copied (ASan).
  api.SetKeyAndTable("key-2", "{\"h\":5}");
  api.SetKeyAndTable(api.pluginKey(), api.apiTable());
  EXPECT_STREQ(api.pluginKey(), "key-2");
  EXPECT_EQ(api.LookupAddress("h"), 5);
}

TEST(HostApiObject, MethodTableSlotsRunTheObjectsRoutines) {
  HostApi api;
  const void* const* t = api.methodTable();
  using SetFn = void(KS_STDCALL*)(HostApi*, const char*, const char*);
  using LookupFn = int32_t(KS_STDCALL*)(HostApi*, const char*);
  using CopyFn = HostApi*(KS_STDCALL*)(HostApi*);
  using DestroyFn = void(KS_STDCALL*)(HostApi*);
  reinterpret_cast<SetFn>(const_cast<void*>(t[3]))(&api, "key", "{\"f\":42}");
  EXPECT_EQ(reinterpret_cast<LookupFn>(const_cast<void*>(t[2]))(&api, "f"), 42);
  HostApi* copy = reinterpret_cast<CopyFn>(const_cast<void*>(t[1]))(&api);
  api.SetKeyAndTable("other", "{}");
  EXPECT_STREQ(copy->pluginKey(), "key") << "the copy has texts of its own";
  EXPECT_EQ(copy->LookupAddress("f"), 42);
  reinterpret_cast<DestroyFn>(const_cast<void*>(t[0]))(copy);
  heapFree(copy);
}

// The slot of the host function called utf8Name.
const void* slotOf(const HostApi& api, const char8_t* utf8Name) {
  for (int i = 0; i < kHostFunctionCount; i++) {
    if (std::u8string_view(kHostFunctions[i].nameUtf8) == utf8Name)
      return api.methodTable()[HostApi::kFirstFunctionSlot + i];
  }
  ADD_FAILURE() << "no such host function";
  return nullptr;
}

// The stack forms host_api.h documents, written out word by word as a foreign caller would.
TEST(HostApiObject, DocumentedStackForms) {
  FakeHost host;
  devhost::RecordingStub* send = host.add(KS_GBK("发送群消息"), 7);
  devhost::RecordingStub* muted = host.add(KS_GBK("是否被禁言"), 5);
  devhost::RecordingStub* avatar = host.add(KS_GBK("上传头像"), 5);
  send->answerText("sent");
  muted->answer(0x8000000100000002ull);
  avatar->answerText("up");

  // A text result: storage for the text first, then the object; b? is one word, the value in
  // byte 0 and the given flag in byte 1.
  using SendFn = char**(KS_STDCALL*)(char** result, HostApi* self, uint32_t, uint32_t, uint32_t,
                                     uint32_t, const char* text, uint32_t flag);
  const void* sendSlot = slotOf(host.api, u8"发送群消息");
  for (uint32_t flag : {0x0101u, 0x0001u, 0x0100u}) {
    char* text = nullptr;
    EXPECT_EQ(foreignCall<SendFn>(sendSlot, &text, &host.api, 10001u, 0u, 0xFFFFFFFEu, 0xFFFFFFFFu,
                                  "hi", flag),
              &text);
    EXPECT_STREQ(text, "sent") << "the caller's own copy";
    heapFree(text);
  }
  auto calls = send->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].wordPairAt(1), 10001u);
  EXPECT_EQ(calls[0].int64At(3), -2);
  EXPECT_EQ(calls[0].words[6], 1u) << "given true";
  EXPECT_EQ(calls[1].words[6], 0u) << "left out: false, whatever the value byte says";
  EXPECT_EQ(calls[2].words[6], 0u) << "given false";

  // An L result in EDX:EAX.
  using MutedFn = uint64_t(KS_STDCALL*)(HostApi*, uint32_t, uint32_t, uint32_t, uint32_t);
  EXPECT_EQ(foreignCall<MutedFn>(slotOf(host.api, u8"是否被禁言"), &host.api, 1u, 0u, 2u, 0u),
            0x8000000100000002ull);

  // y: the bytes' address, then the count.
  using AvatarFn = char**(KS_STDCALL*)(char** result, HostApi*, uint32_t, uint32_t,
                                       const uint8_t* bytes, int32_t count);
  const uint8_t png[3] = {1, 2, 3};
  char* text = nullptr;
  foreignCall<AvatarFn>(slotOf(host.api, u8"上传头像"), &text, &host.api, 7u, 0u, png, 3);
  EXPECT_STREQ(text, "up");
  heapFree(text);
  ASSERT_EQ(avatar->callCount(), 1);
  EXPECT_EQ(avatar->calls()[0].words[3], static_cast<uint32_t>(reinterpret_cast<uintptr_t>(png)));
  EXPECT_EQ(avatar->calls()[0].words[4], 3u);
}

TEST(HostApiObject, SingleObjectLivesFromSetUpToCleanUp) {
  destroyHostApi();
  createHostApi();
  HostApi* first = &hostApi();
  EXPECT_STREQ(first->apiTable(), "");
  createHostApi();  // already there: the same object
  EXPECT_EQ(&hostApi(), first);
  destroyHostApi();
  destroyHostApi();  // a second clean-up does nothing
  EXPECT_STREQ(hostApi().pluginKey(), "") << "made again on first use";
}

}  // namespace

}  // namespace ks

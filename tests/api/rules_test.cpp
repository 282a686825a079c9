// Methods that send the host other values than their arguments: defaults, media text codes,
// the profile text, the check-in form, the text-code parser, and outputs read back from
// scratch variables. Also what the plug-in does with what the host leaves in variables.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/host_api.h"
#include "api/text_code_parser.h"
#include "base/gbk_literal.h"
#include "tests/api/api_test_support.h"

namespace ks {

namespace {

using devhost::RecordedCall;
using devhost::RecordingStub;

// Narrows an address to the 32-bit word in which the host receives it, so a pointer can be
// compared directly with a recorded argument.
uint32_t word(const void* p) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Calls one method against a host that has only its function and reports what it received.
struct OneCall {
  FakeHost host;
  RecordingStub* stub;
  OneCall(const char* name, int words, std::vector<int> texts = {}) {
    stub = host.add(name, words);
    texts.push_back(0);
    stub->captureTexts(texts);
  }
  RecordedCall received() const {
    auto c = stub->calls();
    EXPECT_EQ(c.size(), 1u);
    return c.empty() ? RecordedCall{} : c[0];
  }
};

TEST(HostApiDefaults, ValuesOutsideTheirRangeAreReplaced) {
  struct Case {
    const char* name;
    std::function<void(HostApi&)> call;
    int words;
    int index;
    uint32_t sent;
  } cases[] = {
      {KS_GBK("群权限_设置群查找方式"), [](HostApi& a) { a.群权限_设置群查找方式(1, 2, 2); }, 6, 5,
       2},
      {KS_GBK("群权限_设置群查找方式"), [](HostApi& a) { a.群权限_设置群查找方式(1, 2, 0); }, 6, 5,
       0},
      {KS_GBK("群权限_设置群查找方式"), [](HostApi& a) { a.群权限_设置群查找方式(1, 2, 3); }, 6, 5,
       1},
      {KS_GBK("群权限_设置群查找方式"), [](HostApi& a) { a.群权限_设置群查找方式(1, 2, -1); }, 6, 5,
       1},
      {KS_GBK("群权限_设置群查找方式"), [](HostApi& a) { a.群权限_设置群查找方式(1, 2); }, 6, 5, 1},
      {KS_GBK("置群内消息通知"), [](HostApi& a) { a.置群内消息通知(1, 2, 3, -1); }, 8, 7, 2},
      {KS_GBK("置群内消息通知"), [](HostApi& a) { a.置群内消息通知(1, 2, 3, 3); }, 8, 7, 2},
      {KS_GBK("置群内消息通知"), [](HostApi& a) { a.置群内消息通知(1, 2, 3); }, 8, 7, 2},
      {KS_GBK("置群内消息通知"), [](HostApi& a) { a.置群内消息通知(1, 2, 3, 1); }, 8, 7, 1},
      {KS_GBK("群权限_设置群发言频率"), [](HostApi& a) { a.群权限_设置群发言频率(1, 2, -5); }, 6, 5,
       0},
      {KS_GBK("群权限_设置群发言频率"), [](HostApi& a) { a.群权限_设置群发言频率(1, 2, 7); }, 6, 5,
       7},
      {KS_GBK("取收款链接"), [](HostApi& a) { a.取收款链接(1, 0, "x"); }, 5, 3, 5000000},
      {KS_GBK("取收款链接"), [](HostApi& a) { a.取收款链接(1, omit, "x"); }, 5, 3, 5000000},
      {KS_GBK("取收款链接"), [](HostApi& a) { a.取收款链接(1, -3, "x"); }, 5, 3, 5000000},
      {KS_GBK("取收款链接"), [](HostApi& a) { a.取收款链接(1, 1, "x"); }, 5, 3, 1},
  };
  for (const Case& c : cases) {
    OneCall one(c.name, c.words);
    c.call(one.host.api);
    RecordedCall r = one.received();
    ASSERT_EQ(r.words.size(), static_cast<size_t>(c.words));
    EXPECT_EQ(r.words[static_cast<size_t>(c.index)], c.sent) << c.name << " row " << (&c - cases);
  }
}

TEST(HostApiDefaults, TextsPutInPlaceOfLeftOutOnes) {
  const char* form =
      "template_data=&gallery_info=%7B%22category_id%22%3A9%2C%22page%22%3A0%2C%22pic_id%22%3A124%"
      "7D"
      "&template_id=%7B%7D&client=2&lgt=0&lat=0&poi=&pic_id=&text=%E5%AD%A6%E4%B9%A0%E6%89%93%E5%"
      "8D%A1";
  struct Case {
    const char* name;
    std::function<void(HostApi&)> call;
    int words;
    int index;
    const char* sent;
  } cases[] = {
      {KS_GBK("重载自身"), [](HostApi& a) { a.重载自身(); }, 2, 1, "empty"},
      {KS_GBK("重载自身"), [](HostApi& a) { a.重载自身(""); }, 2, 1, ""},
      {KS_GBK("重载自身"), [](HostApi& a) { a.重载自身("C:\\p.dll"); }, 2, 1, "C:\\p.dll"},
      {KS_GBK("群聊签到"), [](HostApi& a) { a.群聊签到(1, 2); }, 6, 5, form},
      {KS_GBK("群聊签到"), [](HostApi& a) { a.群聊签到(1, 2, ""); }, 6, 5, form},
      {KS_GBK("群聊签到"), [](HostApi& a) { a.群聊签到(1, 2, "text=x"); }, 6, 5, "text=x"},
      // A null text argument reaches the host as an empty text, never as null.
      {KS_GBK("取昵称_从缓存"), [](HostApi& a) { a.取昵称_从缓存(nullptr); }, 2, 1, ""},
  };
  for (const Case& c : cases) {
    OneCall one(c.name, c.words, {c.index});
    c.call(one.host.api);
    RecordedCall r = one.received();
    ASSERT_EQ(r.words.size(), static_cast<size_t>(c.words));
    EXPECT_NE(r.words[static_cast<size_t>(c.index)], 0u);
    EXPECT_EQ(r.textAt(c.index), c.sent) << c.name << " row " << (&c - cases);
  }
}

// ---- media text codes ------------------------------------------------------------------

TEST(MediaCodes, UploadsAppendTheirFieldsBeforeTheFinalBracket) {
  const char png[] = "PNG";
  ByteSpan img(png, 3);
  struct Case {
    const char* name;
    int words;  // what reaches the host
    const char* answer;
    std::function<HeapText(HostApi&)> call;
    const char* expected;
  } cases[] = {
      {KS_GBK("上传群图片"), 8, "[pic=1]",
       [&](HostApi& a) { return a.上传群图片(1, 2, omit, img); },
       "[pic=1,wide=0,high=0,cartoon=false,str=]"},
      {KS_GBK("上传好友图片"), 8, "X]",
       [&](HostApi& a) { return a.上传好友图片(1, 2, true, img, 640, 480, true); },
       "X,wide=640,high=480,cartoon=true,str=]"},
      {KS_GBK("上传好友图片"), 8, "X]",
       [&](HostApi& a) { return a.上传好友图片(1, 2, omit, img, -1, -2, false, "a,b]"); },
       "X,wide=-1,high=-2,cartoon=false,str=a,b]]"},
      {KS_GBK("上传群图片"), 8, "[pic,wide=1]",
       [&](HostApi& a) { return a.上传群图片(1, 2, omit, img, 2); },
       "[pic,wide=1,wide=2,high=0,cartoon=false,str=]"},
      {KS_GBK("上传群图片"), 8, "upload failed",
       [&](HostApi& a) { return a.上传群图片(1, 2, omit, img, 9, 9, true, "s"); }, "upload failed"},
      {KS_GBK("上传群图片"), 8, nullptr,
       [&](HostApi& a) { return a.上传群图片(1, 2, omit, img, 9); }, ""},
      // An answer whose last character is 乚 (81 5D) does not end in "]": it is no code.
      {KS_GBK("上传群图片"), 8, KS_GBK("失败乚"),
       [&](HostApi& a) { return a.上传群图片(1, 2, omit, img, 9); }, KS_GBK("失败乚")},
      {KS_GBK("上传好友语音"), 9, "[voice]",
       [&](HostApi& a) { return a.上传好友语音(1, 2, 3, "t", img, -1); }, "[voice,time=-1]"},
      {KS_GBK("上传群语音"), 9, "[voice]",
       [&](HostApi& a) { return a.上传群语音(1, 2, omit, omit, img); }, "[voice,time=0]"},
      {KS_GBK("上传小视频"), 8, "[video]",
       [&](HostApi& a) { return a.上传小视频(1, 2, "t", img, 1, 2, 3); },
       "[video,wide=1,high=2,time=3]"},
      {KS_GBK("上传频道图片"), 9, "[c]", [&](HostApi& a) { return a.上传频道图片(1, 2, 3, img); },
       "[c,wide=0,high=0,cartoon=false]"},
      {KS_GBK("上传频道图片"), 9, "[c]",
       [&](HostApi& a) { return a.上传频道图片(1, 2, 3, img, 5, 6, true); },
       "[c,wide=5,high=6,cartoon=true]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " row " + std::to_string(&c - cases));
    OneCall one(c.name, c.words);
    if (c.answer)
      one.stub->answerText(c.answer);
    else
      one.stub->answerNullText();
    EXPECT_STREQ(c.call(one.host.api).get(), c.expected);
    RecordedCall r = one.received();
    ASSERT_EQ(r.words.size(), static_cast<size_t>(c.words));
    // After the key: the account 1 and the friend or group 2, low word first.
    EXPECT_EQ(std::vector<uint32_t>(r.words.begin() + 1, r.words.begin() + 5),
              (std::vector<uint32_t>{1, 0, 2, 0}));
    // The bytes go as pointer and count right after the account and number arguments.
    size_t at = std::string(c.name) == KS_GBK("上传频道图片")
                    ? 7
                    : (std::string(c.name).find(KS_GBK("语音")) != std::string::npos ? 7 : 6);
    EXPECT_EQ(r.words[at], word(png));
    EXPECT_EQ(r.words[at + 1], 3u);
  }
}

TEST(MediaCodes, VoiceUploadSendsItsNumberAndText) {
  OneCall one(KS_GBK("上传好友语音"), 9, {6});
  one.stub->answerText("[v]");
  ByteArray audio = ByteArray::copyOf("abcd", 4);
  one.host.api.上传好友语音(11, 22, 5, "note", audio, 9);
  RecordedCall r = one.received();
  EXPECT_EQ(r.wordPairAt(1), 11u);
  EXPECT_EQ(r.wordPairAt(3), 22u);
  EXPECT_EQ(r.words[5], 5u);
  EXPECT_EQ(r.textAt(6), "note");
  EXPECT_EQ(r.words[7], word(audio.data()));
  EXPECT_EQ(r.words[8], 4u);
}

TEST(MediaCodes, CardCodeGainsForceSendBeforeTheFirstVal) {
  struct Case {
    const char* answer;
    Opt<bool> force;
    const char* expected;
  } cases[] = {
      {"Y,val=Z]", {}, "Y,force_send=false,val=Z]"},
      {"Y,val=Z]", true, "Y,force_send=true,val=Z]"},
      {"a,val=1,val=2]", false, "a,force_send=false,val=1,val=2]"},
      {",val=Z]", true, ",force_send=true,val=Z]"},
      {"no field]", true, "no field]"},
      {"Y,val=Z", true, "Y,val=Z"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    OneCall one(KS_GBK("构造卡片消息文本代码"), 3, {1});
    one.stub->answerText(c.answer);
    EXPECT_STREQ(one.host.api.构造卡片消息文本代码("card", 7, c.force).get(), c.expected)
        << c.answer;
    RecordedCall r = one.received();
    EXPECT_EQ(r.textAt(1), "card");
    EXPECT_EQ(r.words[2], 7u);
  }
}

// ---- composed requests -----------------------------------------------------------------

TEST(ProfileText, HoldsTheGivenFieldsOnly) {
  struct Case {
    std::function<bool(HostApi&)> call;
    const char* sent;
  } cases[] = {
      {[](HostApi& a) { return a.修改资料(1, KS_GBK("小明")); },
       KS_GBK("{\"info\":{\"昵称\":\"小明\"}}")},
      {[](HostApi& a) { return a.修改资料(1); }, "{\"info\":{}}"},
      {[](HostApi& a) { return a.修改资料(1, omit, 3); }, KS_GBK("{\"info\":{\"性别\":\"1\"}}")},
      {[](HostApi& a) { return a.修改资料(1, omit, 2); }, KS_GBK("{\"info\":{\"性别\":\"2\"}}")},
      {[](HostApi& a) { return a.修改资料(1, omit, omit, omit, 15); },
       KS_GBK("{\"info\":{\"职业\":\"1\"}}")},
      {[](HostApi& a) { return a.修改资料(1, omit, omit, omit, 0); },
       KS_GBK("{\"info\":{\"职业\":\"1\"}}")},
      {[](HostApi& a) { return a.修改资料(1, omit, omit, omit, 14); },
       KS_GBK("{\"info\":{\"职业\":\"14\"}}")},
      {[](HostApi& a) { return a.修改资料(1, "say \"hi\"\\\r\n"); },
       KS_GBK("{\"info\":{\"昵称\":\"say \\\"hi\\\"\\\\\\r\\n\"}}")},
      {[](HostApi& a) { return a.修改资料(1, ""); }, KS_GBK("{\"info\":{\"昵称\":\"\"}}")},
      // A GBK character whose second byte is a backslash stays one character.
      {[](HostApi& a) { return a.修改资料(1, "\x81\x5C"); },
       KS_GBK("{\"info\":{\"昵称\":\"乗\"}}")},
      {[](HostApi& a) { return a.修改资料(1, "n", 1, "2000-01-01", 2, "c", "l", "h", "e@x", "d"); },
       KS_GBK("{\"info\":{\"昵称\":\"n\",\"性别\":\"1\",\"生日\":\"2000-01-01\",\"职业\":\"2\","
              "\"公司\":"
              "\"c\","
              "\"所在地\":\"l\",\"家乡\":\"h\",\"邮箱\":\"e@x\",\"个人说明\":\"d\"}}")},
  };
  for (const Case& c : cases) {
    OneCall one(KS_GBK("修改资料"), 4, {3});
    one.stub->answer(1);
    EXPECT_TRUE(c.call(one.host.api));
    RecordedCall r = one.received();
    EXPECT_EQ(r.wordPairAt(1), 1u);
    EXPECT_EQ(r.textAt(3), c.sent);
  }
}

// A host text-code parser whose copy and destroy routines are counted.
struct CountingParser {
  // The counters are static and so shared by all objects and kept between runs; a test has to zero
  // them before it counts.
  static inline int copies = 0;
  static inline int destroys = 0;
  static void KS_STDCALL destroy(TextCodeParser*) { destroys++; }
  // The copy takes over the table pointer, so a copied object keeps running the routines of the
  // object it came from.
  static TextCodeParser* KS_STDCALL copy(TextCodeParser* self) {
    copies++;
    auto* p = static_cast<TextCodeParser*>(heapAllocZero(sizeof(TextCodeParser)));
    p->table = self->table;
    return p;
  }
  // Fills slots 2 to 7. Its sum shows that the host's routine really ran. Under stdcall the called
  // routine removes its own arguments, so a slot must be called with exactly this parameter list.
  static int32_t KS_STDCALL op(TextCodeParser*, int32_t a, int32_t b) { return a + b; }
  // The order is part of the interface: slot 0 destroys, slot 1 copies and the other six are
  // operations.
  static inline const void* const table[8] = {
      reinterpret_cast<const void*>(&destroy), reinterpret_cast<const void*>(&copy),
      reinterpret_cast<const void*>(&op),      reinterpret_cast<const void*>(&op),
      reinterpret_cast<const void*>(&op),      reinterpret_cast<const void*>(&op),
      reinterpret_cast<const void*>(&op),      reinterpret_cast<const void*>(&op)};
};

TEST(TextCodeParserObject, CopiedFromTheHostsObjectThroughItsOwnRoutines) {
  // The host's variable sits in static memory: the answer must be a positive address.
  static TextCodeParser hostObject{CountingParser::table};
  static TextCodeParser* hostVariable = &hostObject;
  OneCall one(KS_GBK("创建Ferrowin文本代码解析类对象"), 1);
  // The answer is the address of the variable that holds the object pointer, not of the object, so
  // the method has to follow two pointers.
  one.stub->answer(word(&hostVariable));
  CountingParser::copies = CountingParser::destroys = 0;
  TextCodeParser* p = one.host.api.创建Ferrowin文本代码解析类对象();
  ASSERT_NE(p, nullptr);
  // The caller gets an object of its own and may release it without touching the host's.
  EXPECT_NE(p, &hostObject);
  EXPECT_EQ(p->table, CountingParser::table) << "runs the host's operations";
  EXPECT_EQ(CountingParser::copies, 2) << "a copy of a copy";
  EXPECT_EQ(CountingParser::destroys, 1) << "the intermediate copy is destroyed";
  EXPECT_EQ(hostVariable, &hostObject) << "the host's variable is not changed";
  using Op = int32_t(KS_STDCALL*)(TextCodeParser*, int32_t, int32_t);
  EXPECT_EQ(reinterpret_cast<Op>(const_cast<void*>(p->table[2]))(p, 2, 3), 5);
  // Release runs slot 0 of the object's table, which brings the destroy count from 1 to 2, equal
  // to the two copies made.
  releaseTextCodeParser(p);
  EXPECT_EQ(CountingParser::destroys, 2);
}

TEST(TextCodeParserObject, OwnObjectWhenTheHostGivesNone) {
  // The answer is judged as a signed number: -8 arrives as 0xFFFFFFF8 and is refused just like 0.
  for (int32_t answer : {0, -8}) {
    OneCall one(KS_GBK("创建Ferrowin文本代码解析类对象"), 1);
    one.stub->answer(static_cast<uint32_t>(answer));
    TextCodeParser* p = one.host.api.创建Ferrowin文本代码解析类对象();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->table, TextCodeParser::ownTable());
    using Word2 = int32_t(KS_STDCALL*)(TextCodeParser*, int32_t, int32_t);
    using Text2 = char*(KS_STDCALL*)(TextCodeParser*, int32_t, int32_t);
    using Text1 = char*(KS_STDCALL*)(TextCodeParser*, const char*);
    using TextW = char*(KS_STDCALL*)(TextCodeParser*, int32_t);
    // In the plug-in's own table these slots return the number 0, while slots 3 and 7 return an
    // empty text and slot 6 returns the text it was given.
    for (int s : {2, 4, 5})
      EXPECT_EQ(reinterpret_cast<Word2>(const_cast<void*>(p->table[s]))(p, 1, 2), 0);
    // The slots hand their texts over to the caller; HeapText takes each one and frees it at the
    // end of the round.
    HeapText t3(reinterpret_cast<Text2>(const_cast<void*>(p->table[3]))(p, 1, 2));
    HeapText t6(reinterpret_cast<Text1>(const_cast<void*>(p->table[6]))(p, "code"));
    HeapText t7(reinterpret_cast<TextW>(const_cast<void*>(p->table[7]))(p, 1));
    EXPECT_STREQ(t3.get(), "");
    EXPECT_STREQ(t6.get(), "code");
    EXPECT_STREQ(t7.get(), "");
    // The copy and the original are separate objects with the same table, so each needs its own
    // release.
    TextCodeParser* c = p->copy();
    EXPECT_EQ(c->table, p->table);
    releaseTextCodeParser(c);
    releaseTextCodeParser(p);
  }
  // Without an API table there is no host function either: the plug-in's own object.
  HostApi noTable;
  TextCodeParser* own = noTable.创建Ferrowin文本代码解析类对象();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->table, TextCodeParser::ownTable());
  releaseTextCodeParser(own);
  // A host variable that holds no object gives the plug-in's own object, not a crash.
  static TextCodeParser* emptyVariable = nullptr;
  OneCall one(KS_GBK("创建Ferrowin文本代码解析类对象"), 1);
  // This answer is a valid positive address, so the sign check alone does not catch it; the
  // pointer stored there must be tested too.
  one.stub->answer(word(&emptyVariable));
  TextCodeParser* p = one.host.api.创建Ferrowin文本代码解析类对象();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->table, TextCodeParser::ownTable());
  releaseTextCodeParser(p);
}

TEST(QrCodeLogin, CallersVariableAlwaysEndsUpReplaced) {
  for (bool hostWrites : {true, false}) {
    OneCall one(KS_GBK("QQ列表_二维码登录_拉取二维码"), 4);
    one.stub->answerText("ok");
    ByteArray picture = ByteArray::copyOf("old", 3);
    uint32_t scratch = 0;
    // The routine runs inside the method call below, while the locals it captures by reference are
    // still alive. The key and the 64-bit account fill words 0 to 2, so word 3 is the address of
    // the picture variable.
    one.stub->onCall([&](const uint32_t* w) {
      scratch = w[3];
      // The scratch variable starts as the empty block 1, 0.
      const auto* v = *reinterpret_cast<const ByteBlock* const*>(static_cast<uintptr_t>(w[3]));
      // A failed ASSERT leaves only this lambda, not the test; it keeps the next line from reading
      // through a null pointer.
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->payloadSize(), 0);
      if (hostWrites) devhost::storeBlock(w[3], "\x89PNG", 4);
    });
    EXPECT_STREQ(one.host.api.QQ列表_二维码登录_拉取二维码(7, &picture).get(), "ok");
    // The host is given another variable than the caller's, which is why "old" disappears even
    // when the host writes nothing.
    EXPECT_NE(scratch, word(&picture));
    ASSERT_NE(picture.block(), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture.data()),
                          static_cast<size_t>(picture.size())),
              hostWrites ? std::string("\x89PNG") : std::string());
  }
  {
    // The host empties the variable: the caller's variable ends up null as well.
    OneCall one(KS_GBK("QQ列表_二维码登录_拉取二维码"), 4);
    one.stub->onCall([](const uint32_t* w) {
      void** v = reinterpret_cast<void**>(static_cast<uintptr_t>(w[3]));
      // The block is freed before the variable is cleared, as a host that empties a variable must
      // do; the method then has to accept null in place of a block.
      heapFree(*v);
      *v = nullptr;
    });
    ByteArray picture = ByteArray::copyOf("old", 3);
    one.host.api.QQ列表_二维码登录_拉取二维码(7, &picture);
    EXPECT_EQ(picture.block(), nullptr);
  }
  HostApi noTable;
  ByteArray picture = ByteArray::copyOf("old", 3);
  EXPECT_STREQ(noTable.QQ列表_二维码登录_拉取二维码(7, &picture).get(), "");
  ASSERT_NE(picture.block(), nullptr);
  EXPECT_EQ(picture.size(), 0) << "an empty block when the function is missing";
}

TEST(PrivateChannelId, ReadsTheHostsTextsAsNumbers) {
  struct Case {
    const char* first;  // null: the host leaves the scratch text empty
    const char* second;
    int64_t a, b;
  } cases[] = {
      {"123", "  -45x", 123, -45},
      {"9007199254740993", nullptr, 9007199254740993, 0},
      {nullptr, "abc", 0, 0},
  };
  for (const Case& c : cases) {
    OneCall one(KS_GBK("取私信频道Id"), 9);
    one.stub->answer(1);
    one.stub->onCall([&](const uint32_t* w) {
      EXPECT_EQ(
          devhost::rawTextAt(*reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(w[7]))), "");
      if (c.first) devhost::storeText(w[7], c.first);
      if (c.second) devhost::storeText(w[8], c.second);
    });
    int64_t a = 99, b = 99;
    EXPECT_TRUE(one.host.api.取私信频道Id(1, 2, 3, &a, &b));
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b) << "an empty text gives 0, not the old value";
  }
  HostApi noTable;
  int64_t a = 5, b = 6;
  EXPECT_FALSE(noTable.取私信频道Id(1, 2, 3, &a, &b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

// ---- what the host leaves behind ------------------------------------------------------

TEST(HostAnswers, NullTextsAndUntouchedVariables) {
  OneCall text(KS_GBK("取框架QQ"), 1);
  text.stub->answerNullText();
  EXPECT_STREQ(text.host.api.取框架QQ().get(), "");

  // The host leaves the caller's text alone, then replaces it: one owner at every step.
  OneCall ocr(KS_GBK("提取图片文字"), 5);
  HeapText out(textCopy("old"));
  ocr.stub->answer(1);
  EXPECT_TRUE(ocr.host.api.提取图片文字(1, "p", &out));
  EXPECT_STREQ(out.get(), "old");
  // The answer 1 set above stays in force next to this routine, so the second call also returns
  // true.
  ocr.stub->onCall([](const uint32_t* w) { devhost::storeText(w[4], "new"); });
  EXPECT_TRUE(ocr.host.api.提取图片文字(1, "p", &out));
  EXPECT_STREQ(out.get(), "new");

  // A byte-array variable the host does not fill stays null.
  OneCall tts(KS_GBK("文字转语音"), 5);
  tts.stub->answerText("done");
  // Starts without a block. Unlike the login picture, which becomes an empty block when the host
  // writes nothing, this variable is left null.
  ByteArray voice;
  EXPECT_STREQ(tts.host.api.文字转语音(1, "hi", &voice).get(), "done");
  EXPECT_EQ(voice.block(), nullptr);
  tts.stub->onCall([](const uint32_t* w) { devhost::storeBlock(w[4], "amr", 3); });
  tts.host.api.文字转语音(1, "hi", &voice);
  EXPECT_EQ(voice.size(), 3);
}

TEST(HostAnswers, SixtyFourBitAnswersComeFromBothRegisters) {
  OneCall one(KS_GBK("是否被禁言"), 5);
  // The low half is 2 and the high half 0x80000001. Dropping the high half would give 2, and the
  // set top bit makes the expected result negative.
  one.stub->answer(0x8000000100000002ull);
  EXPECT_EQ(one.host.api.是否被禁言(1, 2), static_cast<int64_t>(0x8000000100000002ull));
  HostApi noTable;
  // With no API table a numeric method gives 0 and a yes/no method gives false.
  EXPECT_EQ(noTable.是否被禁言(1, 2), 0);
  EXPECT_FALSE(noTable.设置管理员(1, 2, 3, true));
}

}  // namespace

namespace {

// Only the address of this routine matters to the test, but its signature and calling convention
// must match the callback type the method takes.
int32_t KS_STDCALL downloadProgress(int32_t, int32_t) {
  return 0;
}

TEST(HostApiArguments, RoutineGoesAsItsAddress) {
  OneCall one(KS_GBK("置文件下载"), 6);
  one.stub->answer(3);
  EXPECT_EQ(one.host.api.置文件下载("url", "path", &downloadProgress), 3);
  // The key and the two text pointers come first, so the routine's address is word 3.
  EXPECT_EQ(one.received().words[3], word(reinterpret_cast<const void*>(&downloadProgress)));
}

}  // namespace

}  // namespace ks

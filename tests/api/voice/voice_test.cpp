// The converters against stand-in tools that record the command line they were started
// with and write a marked copy of their input, so every command, the temporary names, the
// log lines and the clean-up can be checked exactly. Runs on both builds.
#include "api/voice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "base/gbk_literal.h"
#include "platform/platform.h"
#include "tests/api/voice/voice_fixture.h"

namespace ks {

namespace voicetest {
namespace {

constexpr auto& kSilkToolMissing =
    KS_GBK("silk解码->corn文件夹缺少语音转码库，请自行到官网或交流群下载");
constexpr auto& kAmrToolMissing =
    KS_GBK("amr解码->corn文件夹缺少语音转码库，请自行到官网或交流群下载");
constexpr auto& kSilkInputMissing = KS_GBK("silk解码->音频文件不存在");
constexpr auto& kAmrInputMissing = KS_GBK("amr解码->音频文件不存在");
constexpr auto& kDecoded = KS_GBK("silk解码->解码完成");
constexpr auto& kSilkEncoded = KS_GBK("silk编码->编码完成");
constexpr auto& kAmrEncoded = KS_GBK("amr编码->编码完成");

using Convert = ByteArray (*)(HostApi&, const char*);
const Convert kSilkDecode = [](HostApi& a, const char* p) { return a.SilkDecode(p); };
const Convert kSilkEncode = [](HostApi& a, const char* p) { return a.SilkEncode(p); };
const Convert kAmrEncode = [](HostApi& a, const char* p) { return a.AmrEncode(p); };

struct Method {
  const char* name;
  Convert run;
  const char* toolMissing;
  const char* inputMissing;
  const char* finished;
};
const Method kMethods[] = {
    {"SilkDecode", kSilkDecode, kSilkToolMissing, kSilkInputMissing, kDecoded},
    {"SilkEncode", kSilkEncode, kSilkToolMissing, kSilkInputMissing, kSilkEncoded},
    {"AmrEncode", kAmrEncode, kAmrToolMissing, kAmrInputMissing, kAmrEncoded},
};

// tpl with {P}, {S} and {I} replaced.
std::string expand(const std::string& tpl, const std::string& p, const std::string& s,
                   const std::string& input = "") {
  std::string out;
  for (size_t i = 0; i < tpl.size(); ++i) {
    if (tpl.compare(i, 3, "{P}") == 0) {
      out += p, i += 2;
    } else if (tpl.compare(i, 3, "{S}") == 0) {
      out += s, i += 2;
    } else if (tpl.compare(i, 3, "{I}") == 0) {
      out += input, i += 2;
    } else {
      out += tpl[i];
    }
  }
  return out;
}

class VoiceStubTest : public HostFolderTest {
 protected:
  using HostFolderTest::HostFolderTest;

  void SetUp() override {
    HostFolderTest::SetUp();
    stub_ = fsPath(programFolder() + "\\" + KS_STUB_TOOL);
    for (const char* tool : {"ffmpeg.exe", "silk_v3_decoder.exe", "silkencoder.exe"}) {
      installTool(stub_, tool);
    }
  }

  // The command lines the tools received, in order.
  std::vector<std::string> toolLog() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "tool-log.txt", std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void clearRecords() {
    fs::remove(dir_ / "tool-log.txt");
    clearLog();
  }

  // The random number in a command line that names a temporary file of the voice folder.
  std::string randomPart(const std::string& line) const {
    size_t at = line.find(voice_ + "\\");
    if (at == std::string::npos) return std::string();
    at += voice_.size() + 1;
    size_t end = at;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    return line.substr(at, end - at);
  }

  void expectRandomInRange(const std::string& r) {
    ASSERT_FALSE(r.empty()) << "no random number in the temporary name";
    long value = std::stol(r);
    EXPECT_GE(value, 1000);
    EXPECT_LE(value, 999999);
    EXPECT_EQ(r, std::to_string(value)) << "plain decimal";
  }

  void expectLogged(const char* text) {
    std::vector<LogLine> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].key, "key-1");
    EXPECT_EQ(lines[0].text, text);
    EXPECT_EQ(lines[0].colour, 0x008000) << "text colour left out";
    EXPECT_EQ(lines[0].background, 0xFFFFFF) << "background colour left out";
  }

  fs::path stub_;
};

// ---- the commands of each conversion -------------------------------------------------

struct Recipe {
  const char* name;
  Convert run;
  const char* input;  // bytes of the input file "in\clip.wav"
  std::vector<std::string> commands;
  const char* result;  // {I}: the input bytes
  const char* finished;
};

const Recipe kRecipes[] = {
    {"SilkDecode of SILK input",
     kSilkDecode,
     "#!SILK_V3 frames",
     {R"(main\corn\silk_v3_decoder "{P}" "{S}.pcm")",
      R"(main\corn\ffmpeg -f s16le -ar 24000 -ac 1 -i "{S}.pcm" "{S}.mp3")"},
     "ffmpeg(silk_v3_decoder({I}))",
     kDecoded},
    {"SilkDecode of AMR input",
     kSilkDecode,
     "#!AMR\nframes",
     {R"(main\corn\ffmpeg -i "{P}" "{S}.mp3")"},
     "ffmpeg({I})",
     kDecoded},
    {"SilkDecode of a file shorter than the AMR mark",
     kSilkDecode,
     "#!AM",
     {R"(main\corn\silk_v3_decoder "{P}" "{S}.pcm")",
      R"(main\corn\ffmpeg -f s16le -ar 24000 -ac 1 -i "{S}.pcm" "{S}.mp3")"},
     "ffmpeg(silk_v3_decoder({I}))",
     kDecoded},
    {"SilkEncode",
     kSilkEncode,
     "RIFF audio",
     {R"(main\corn\ffmpeg -i "{P}" -f s16le -ar 24000 -ac 1 -acodec pcm_s16le "{S}.pcm")",
      R"(main\corn\silkencoder pts -i "{S}.pcm" -o "{S}.silk" -s 24000)"},
     "silkencoder(ffmpeg({I}))",
     kSilkEncoded},
    {"AmrEncode",
     kAmrEncode,
     "RIFF audio",
     {R"(main\corn\ffmpeg -i "{P}" -f wav "{S}.wav")",
      R"(main\corn\ffmpeg -i "{S}.wav" -ar 8000 -ab 12.2k -ac 1 "{S}.amr")"},
     "ffmpeg(ffmpeg({I}))",
     kAmrEncoded},
};

TEST_F(VoiceStubTest, EachConversionRunsItsCommandsAndReturnsTheLastOutput) {
  // 乗俓 is 81 5C 82 5C: both second bytes look like a backslash, yet the temporary name
  // keeps the whole file name and every tool finds its file, on both builds.
  for (std::string name : {"clip", "\x81\x5C\x82\x5C"}) {  // clip, 乗俓
    for (const Recipe& r : kRecipes) {
      SCOPED_TRACE(std::string(r.name) + " of " + name);
      clearRecords();
      std::string p = writeFile("in\\" + name + ".wav", r.input);
      ByteArray out = r.run(api_, p.c_str());

      std::vector<std::string> ran = toolLog();
      ASSERT_EQ(ran.size(), r.commands.size());
      std::string number = randomPart(ran[0]);
      expectRandomInRange(number);
      std::string stem = voice_ + "\\" + number + name;
      for (size_t i = 0; i < ran.size(); ++i) EXPECT_EQ(ran[i], expand(r.commands[i], p, stem));
      EXPECT_EQ(bytesOf(out), expand(r.result, "", "", r.input));
      expectLogged(r.finished);
      EXPECT_TRUE(fs::is_directory(dir_ / "main" / "data" / "voice"));
      EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "intermediate and output deleted";
    }
  }
}

TEST_F(VoiceStubTest, EveryCallTakesAFreshRandomNumber) {
  std::string p = writeFile("in\\clip.wav", "audio");
  for (int i = 0; i < 6; ++i) bytesOf(api_.AmrEncode(p.c_str()));
  std::vector<std::string> ran = toolLog();
  ASSERT_EQ(ran.size(), 12u);
  std::vector<std::string> numbers;
  for (size_t i = 0; i < ran.size(); i += 2) numbers.push_back(randomPart(ran[i]));
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end()) << "six calls, six names";
}

// ---- the stem rule -----------------------------------------------------------------------

TEST_F(VoiceStubTest, InputWithoutBackslashIsTheWholeFileName) {
  writeFile("clip.wav", "audio");  // in the current directory, the host folder
  ByteArray out = api_.SilkEncode("clip.wav");
  std::vector<std::string> ran = toolLog();
  ASSERT_EQ(ran.size(), 2u);
  std::string stem = voice_ + "\\" + randomPart(ran[0]) + "clip";
  EXPECT_EQ(ran[0], expand(R"(main\corn\ffmpeg -i "clip.wav" -f s16le -ar 24000 -ac 1 )"
                           R"(-acodec pcm_s16le "{S}.pcm")",
                           "", stem));
  EXPECT_EQ(bytesOf(out), "silkencoder(ffmpeg(audio))");
  EXPECT_EQ(leftovers({"host\\clip.wav"}), std::vector<std::string>{});
}

TEST_F(VoiceStubTest, NoDotAnywhereLeavesAnEmptyStem) {
  if (host_.find('.') != std::string::npos) GTEST_SKIP() << "temporary folder has a dot: " << host_;
  std::string p = writeFile("in\\clip", "audio");
  ByteArray out = api_.SilkEncode(p.c_str());
  // The temporary files are ".pcm" and ".silk" in the current directory.
  EXPECT_EQ(toolLog(), (std::vector<std::string>{
                           expand(R"(main\corn\ffmpeg -i "{P}" -f s16le -ar 24000 -ac 1 )"
                                  R"(-acodec pcm_s16le ".pcm")",
                                  p, ""),
                           R"(main\corn\silkencoder pts -i ".pcm" -o ".silk" -s 24000)"}));
  EXPECT_EQ(bytesOf(out), "silkencoder(ffmpeg(audio))");
  expectLogged(kSilkEncoded);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

class VoiceDottedHostTest : public VoiceStubTest {
 protected:
  VoiceDottedHostTest() : VoiceStubTest("host.v2") {}
};

TEST_F(VoiceDottedHostTest, NameWithoutDotCutsTheStemInTheFolder) {
  std::string p = writeFile("in\\clip", "#!AMR\nframes");
  ByteArray out = api_.SilkDecode(p.c_str());
  // "...\host.v2\main\data\voice\<n>clip" is cut at the dot of "host.v2".
  std::string stem = windowsPath(root_) + "\\host";
  EXPECT_EQ(toolLog(),
            std::vector<std::string>{expand(R"(main\corn\ffmpeg -i "{P}" "{S}.mp3")", p, stem)});
  EXPECT_EQ(bytesOf(out), "ffmpeg(#!AMR\nframes)");
  EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "root\\host.mp3 deleted";
}

// ---- what stops a conversion before it starts ------------------------------------------

TEST_F(VoiceStubTest, MissingToolIsLoggedAndNothingRuns) {
  struct Row {
    Convert run;
    const char* removed;
    const char* logged;
  };
  const Row rows[] = {
      {kSilkDecode, "ffmpeg.exe", kSilkToolMissing},
      {kSilkDecode, "silk_v3_decoder.exe", kSilkToolMissing},
      {kSilkEncode, "ffmpeg.exe", kSilkToolMissing},
      {kSilkEncode, "silkencoder.exe", kSilkToolMissing},
      {kAmrEncode, "ffmpeg.exe", kAmrToolMissing},
      {kAmrEncode, "silk_v3_decoder.exe", kAmrEncoded},  // ffmpeg is all it needs
  };
  std::string p = writeFile("in\\clip.wav", "audio");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.removed);
    fs::rename(dir_ / "main" / "corn" / row.removed, dir_ / "away.exe");
    clearRecords();
    ByteArray out = row.run(api_, p.c_str());
    fs::rename(dir_ / "away.exe", dir_ / "main" / "corn" / row.removed);
    expectLogged(row.logged);
    if (row.logged == kAmrEncoded) {
      EXPECT_EQ(toolLog().size(), 2u);
      continue;
    }
    EXPECT_EQ(bytesOf(out), "");
    EXPECT_EQ(toolLog(), std::vector<std::string>{}) << "nothing run";
    EXPECT_FALSE(fs::exists(dir_ / "main" / "data" / "voice")) << "nothing created";
    // The tools are checked before the input.
    fs::rename(dir_ / "main" / "corn" / row.removed, dir_ / "away.exe");
    clearRecords();
    ByteArray neither = row.run(api_, (host_ + "\\in\\absent.wav").c_str());
    fs::rename(dir_ / "away.exe", dir_ / "main" / "corn" / row.removed);
    expectLogged(row.logged);
    EXPECT_EQ(bytesOf(neither), "");
  }
}

TEST_F(VoiceStubTest, MissingOrUnsafeInputIsLoggedAndNothingRuns) {
  // A name with a quote would end the quoted argument and hand the rest to ffmpeg as
  // options; the Linux build can make such files, Windows cannot.
  fs::create_directories(dir_ / "in");
  std::ofstream(dir_ / "in" / "x\" -y -i \"y.wav") << "audio";
  std::ofstream(dir_ / "in" / "line\nbreak.wav") << "audio";
  const std::string inputs[] = {
      host_ + "\\in\\absent.wav",
      host_ + "\\in\\x\" -y -i \"y.wav",
      host_ + "\\in\\line\nbreak.wav",
      "",
  };
  for (const Method& m : kMethods) {
    for (const std::string& p : inputs) {
      SCOPED_TRACE(std::string(m.name) + " of " + p);
      clearRecords();
      ByteArray out = m.run(api_, p.c_str());
      expectLogged(m.inputMissing);
      EXPECT_EQ(bytesOf(out), "");
      EXPECT_EQ(toolLog(), std::vector<std::string>{});
      EXPECT_FALSE(fs::exists(dir_ / "main" / "data" / "voice"));
    }
    clearRecords();
    ByteArray none = m.run(api_, nullptr);
    expectLogged(m.inputMissing);
    EXPECT_EQ(bytesOf(none), "");
  }
}

// ---- tools that fail ---------------------------------------------------------------------

TEST_F(VoiceStubTest, ToolsThatWriteNothingGiveAnEmptyResultAfterTheFinishedText) {
  std::ofstream(dir_ / "stub-silent") << "";
  std::string p = writeFile("in\\clip.wav", "audio");
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    clearRecords();
    ByteArray out = m.run(api_, p.c_str());
    EXPECT_FALSE(toolLog().empty()) << "the tools ran";
    EXPECT_EQ(bytesOf(out), "");
    expectLogged(m.finished);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

TEST_F(VoiceStubTest, UnreadableInputRunsTheToolsAndGivesAnEmptyResult) {
  // A folder exists but cannot be read as a file: the decoder takes it for SILK input.
  fs::create_directories(dir_ / "in" / "folder.wav");
  std::string p = host_ + "\\in\\folder.wav";
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    clearRecords();
    ByteArray out = m.run(api_, p.c_str());
    std::vector<std::string> ran = toolLog();
    ASSERT_FALSE(ran.empty());
    if (m.run == kSilkDecode) {
      EXPECT_EQ(ran[0].rfind("main\\corn\\silk_v3_decoder ", 0), 0u);
    }
    EXPECT_EQ(bytesOf(out), "");
    expectLogged(m.finished);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

TEST_F(VoiceStubTest, VoiceFolderThatCannotBeMadeGivesAnEmptyResult) {
  std::string p = writeFile("in\\clip.wav", "audio");
  // Without "main\data" the voice folder cannot be made: only that one level is created.
  fs::remove(dir_ / "main" / "data");
  for (const Method& m : kMethods) {
    SCOPED_TRACE(m.name);
    clearRecords();
    ByteArray out = m.run(api_, p.c_str());
    EXPECT_FALSE(toolLog().empty()) << "the commands run anyway";
    EXPECT_EQ(bytesOf(out), "");
    expectLogged(m.finished);
    EXPECT_FALSE(fs::exists(dir_ / "main" / "data"));
  }
  // A file in the folder's place.
  fs::create_directories(dir_ / "main" / "data");
  std::ofstream(dir_ / "main" / "data" / "voice") << "not a folder";
  clearRecords();
  EXPECT_EQ(bytesOf(api_.SilkEncode(p.c_str())), "");
  expectLogged(kSilkEncoded);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "main" / "data" / "voice"));
}

// ---- several threads ---------------------------------------------------------------------

TEST_F(VoiceStubTest, ThreadsConvertingAtOnceEachGetTheirOwnResult) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 2;
  std::vector<std::string> inputs;
  for (int t = 0; t < kThreads; ++t) {
    inputs.push_back(
        writeFile("in\\clip" + std::to_string(t) + ".wav", "voice " + std::to_string(t)));
  }
  std::vector<std::vector<std::string>> results(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const char* p = inputs[t].c_str();
      for (int r = 0; r < kRounds; ++r) {
        results[t].push_back(bytesOf(api_.SilkDecode(p)));
        results[t].push_back(bytesOf(api_.SilkEncode(p)));
        results[t].push_back(bytesOf(api_.AmrEncode(p)));
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    std::string in = "voice " + std::to_string(t);
    std::vector<std::string> want;
    for (int r = 0; r < kRounds; ++r) {
      want.push_back("ffmpeg(silk_v3_decoder(" + in + "))");
      want.push_back("silkencoder(ffmpeg(" + in + "))");
      want.push_back("ffmpeg(ffmpeg(" + in + "))");
    }
    EXPECT_EQ(results[t], want) << "thread " << t;
  }
  EXPECT_EQ(logTexts().size(), static_cast<size_t>(kThreads * kRounds * 3));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// ---- starting programs -------------------------------------------------------------------

// The arguments a program receives from a command line, as Windows programs split it.
TEST_F(VoiceStubTest, ProgramsReceiveTheirCommandLineSplitAsOnWindows) {
  installTool(stub_, "echoargs.exe");
  installTool(stub_, "echo args.exe");
  struct Row {
    const char* line;
    std::vector<std::string> args;
    // As the Windows build's stand-in splits it when its C runtime reads it another way.
    std::vector<std::string> runtimeArgs = {};
  };
  const bool windowsRuntime = std::string(KS_STUB_TOOL).find(".exe") != std::string::npos;
  const Row rows[] = {
      {R"(main\corn\echoargs a b  c)", {"a", "b", "c"}},
      {"main\\corn\\echoargs a\tb ", {"a", "b"}},
      {R"(main\corn\echoargs "a b" c)", {"a b", "c"}},
      {R"(main\corn\echoargs "" x)", {"", "x"}},
      {R"(main\corn\echoargs a\b c\\ d\)", {R"(a\b)", R"(c\\)", R"(d\)"}},
      {R"(main\corn\echoargs a\"b)", {R"(a"b)"}},
      {R"(main\corn\echoargs a\\"b c")", {R"(a\b c)"}},
      {R"(main\corn\echoargs "a\\" b)", {R"(a\)", "b"}},
      {R"(main\corn\echoargs a\\\"b)", {R"(a\"b)"}},
      {R"(main\corn\echoargs "C:\x y\z.wav" -o "S.pcm")", {R"(C:\x y\z.wav)", "-o", "S.pcm"}},
      {R"(main\corn\echoargs "open)", {"open"}},
      {R"(main\corn\echoargs "x"y z)", {"xy", "z"}},
      // 俓 is 82 5C: its second byte before a quote is no backslash.
      {"main\\corn\\echoargs \"a\x82\x5C\" b", {"a\x82\x5C", "b"}},
      // Runs of quotes: every third is a literal one (CommandLineToArgvW's rule). The C
      // runtime of the Windows build's stand-in ends the quoted part at a doubled quote.
      {R"(main\corn\echoargs "a""b" c)", {R"(a"b c)"}, {R"(a"b)", "c"}},
      {R"(main\corn\echoargs a"""b c)", {R"(a"b)", "c"}, {R"(a"b c)"}},
      {R"(main\corn\echoargs """"" q)", {R"(")", "q"}, {R"("" q)"}},
      {R"(main\corn\echoargs.exe named)", {"named"}},
      {R"("main\corn\echo args" quoted program)", {"quoted", "program"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    fs::remove(dir_ / "args.txt");
    plat::ProcessInformation pi;
    ASSERT_TRUE(plat::CreateProcessA(row.line, true, &pi));
    EXPECT_EQ(plat::WaitForSingleObject(pi.hProcess, plat::kInfinite), 0u);
    EXPECT_EQ(plat::WaitForSingleObject(pi.hProcess, 0), 0u) << "an ended process stays ended";
    plat::CloseHandle(pi.hThread);
    plat::CloseHandle(pi.hProcess);
    std::ifstream in(dir_ / "args.txt", std::ios::binary);
    std::vector<std::string> got;
    for (std::string a; std::getline(in, a);) got.push_back(a);
    EXPECT_EQ(got, windowsRuntime && !row.runtimeArgs.empty() ? row.runtimeArgs : row.args);
  }
  plat::ProcessInformation pi;
  EXPECT_FALSE(plat::CreateProcessA(R"(main\corn\nosuch a)", true, &pi));
  EXPECT_FALSE(plat::CreateProcessA(R"(main\corn\echoargs.bin a)", true, &pi))
      << "an extension that is there is not replaced";
}

}  // namespace
}  // namespace voicetest

}  // namespace ks

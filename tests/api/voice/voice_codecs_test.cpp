// The converters with real codecs in the host folder's "main\corn": the system's ffmpeg
// (with sox for AMR-NB output) and the silk-wasm SILK codec, each behind a small wrapper
// that takes the converters' exact command lines. Spoken text made with espeak-ng goes to
// SILK and AMR and back to MP3. Development build only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/gbk_literal.h"
#include "tests/api/voice/voice_fixture.h"

namespace ks {

namespace voicetest {
namespace {

constexpr auto& kDecoded = KS_GBK("silk解码->解码完成");
constexpr auto& kSilkEncoded = KS_GBK("silk编码->编码完成");
constexpr auto& kAmrEncoded = KS_GBK("amr编码->编码完成");

struct Probe {
  std::string format;
  double seconds = 0;
};

class VoiceCodecsTest : public HostFolderTest {
 protected:
  void SetUp() override {
    HostFolderTest::SetUp();
    std::ifstream unavailable(fs::path(KS_CODECS) / "unavailable.txt");
    if (unavailable) {
      std::stringstream why;
      why << unavailable.rdbuf();
      GTEST_SKIP() << "SILK codec not installed, " << why.str();
    }
    ASSERT_TRUE(fs::exists(fs::path(KS_CODECS) / "node_modules" / "silk-wasm"))
        << "the voice_codecs_setup test installs it";
    setenv("NODE_PATH", (std::string(KS_CODECS) + "/node_modules").c_str(), 1);
    installTool(fs::path(KS_VOICE_TOOLS) / "ffmpeg.sh", "ffmpeg.exe");
    installTool(fs::path(KS_VOICE_TOOLS) / "silk_v3_decoder.js", "silk_v3_decoder.exe");
    installTool(fs::path(KS_VOICE_TOOLS) / "silkencoder.js", "silkencoder.exe");

    fs::create_directories(dir_ / "in");
    speech_ = host_ + "\\in\\speech.wav";
    std::string say = "espeak-ng -w '" + (dir_ / "in" / "speech.wav").string() +
                      "' 'The plug-in turns this sentence into a voice message and back.'";
    ASSERT_EQ(std::system(say.c_str()), 0) << say;
    spoken_ = probe(dir_ / "in" / "speech.wav");
    ASSERT_GT(spoken_.seconds, 1.0);
  }

  static Probe probe(const fs::path& file) {
    fs::path out = file.string() + ".probe";
    std::string cmd =
        "ffprobe -v error -show_entries format=format_name,duration "
        "-of default=noprint_wrappers=1 '" +
        file.string() + "' > '" + out.string() + "'";
    Probe p;
    if (std::system(cmd.c_str()) != 0) return p;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("format_name=", 0) == 0) p.format = line.substr(12);
      if (line.rfind("duration=", 0) == 0) p.seconds = std::atof(line.c_str() + 9);
    }
    fs::remove(out);
    return p;
  }

  // Writes a result next to the input and returns its backslash path.
  std::string keep(const ByteArray& a, const std::string& name) {
    return writeFile("in\\" + name, bytesOf(a));
  }

  void expectSpokenLength(const std::string& mp3Name) {
    Probe back = probe(dir_ / "in" / mp3Name);
    EXPECT_EQ(back.format, "mp3");
    EXPECT_NEAR(back.seconds, spoken_.seconds, spoken_.seconds * 0.10);
  }

  std::string speech_;
  Probe spoken_;
};

TEST_F(VoiceCodecsTest, SpeechToSilkAndBackToMp3) {
  ByteArray silk = api_.SilkEncode(speech_.c_str());
  std::string bytes = bytesOf(silk);
  ASSERT_GT(bytes.size(), 100u);
  std::string magic = bytes[0] == '\x02' ? bytes.substr(1, 9) : bytes.substr(0, 9);
  EXPECT_EQ(magic, "#!SILK_V3");

  ByteArray mp3 = api_.SilkDecode(keep(silk, "speech.silk").c_str());
  ASSERT_GT(mp3.size(), 1000);
  keep(mp3, "from-silk.mp3");
  expectSpokenLength("from-silk.mp3");
  EXPECT_EQ(logTexts(), (std::vector<std::string>{kSilkEncoded, kDecoded}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(VoiceCodecsTest, SpeechToAmrAndBackToMp3) {
  ByteArray amr = api_.AmrEncode(speech_.c_str());
  ASSERT_GT(amr.size(), 100);
  EXPECT_EQ(bytesOf(amr).substr(0, 5), "#!AMR");

  // The decoder sees the AMR mark and hands the file to ffmpeg alone.
  ByteArray mp3 = api_.SilkDecode(keep(amr, "speech.amr").c_str());
  ASSERT_GT(mp3.size(), 1000);
  keep(mp3, "from-amr.mp3");
  expectSpokenLength("from-amr.mp3");
  EXPECT_EQ(logTexts(), (std::vector<std::string>{kAmrEncoded, kDecoded}));
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace voicetest

}  // namespace ks

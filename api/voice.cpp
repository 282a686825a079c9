// The audio converters. Each conversion is one recipe of the table below: the tools it
// needs, its log texts, its command lines and the files it reads and deletes afterwards.
#include "api/voice.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <string_view>

#include "api/host_api.h"
#include "base/gbk_literal.h"
#include "base/gbk_text.h"
#include "base/host_folder.h"
#include "base/text.h"
#include "platform/platform.h"

namespace ks {

namespace {

// A command line with "{P}" for the input path and "{S}" for the stem.
using CommandTemplate = const char*;

struct Recipe {
  const char* secondTool;   // appended to the host folder; null when ffmpeg is enough
  const char* toolMissing;  // log texts
  const char* inputMissing;
  const char* finished;
  CommandTemplate commands[2];  // run in order; a null entry is skipped
  CommandTemplate amrCommand;   // when set, replaces the commands for input that starts "#!AMR"
  const char* output;           // extension of the file read back
  const char* deleted[2];       // extensions deleted afterwards, in this order
};

constexpr char kFfmpeg[] = "\\main\\corn\\ffmpeg.exe";
constexpr char kVoiceFolder[] = "\\main\\data\\voice";
constexpr auto& kSilkToolMissing =
    KS_GBK("silk解码->corn文件夹缺少语音转码库，请自行到官网或交流群下载");
constexpr auto& kSilkInputMissing = KS_GBK("silk解码->音频文件不存在");

constexpr Recipe kSilkDecode = {
    "\\main\\corn\\silk_v3_decoder.exe",
    kSilkToolMissing,
    kSilkInputMissing,
    KS_GBK("silk解码->解码完成"),
    {"main\\corn\\silk_v3_decoder \"{P}\" \"{S}.pcm\"",
     "main\\corn\\ffmpeg -f s16le -ar 24000 -ac 1 -i \"{S}.pcm\" \"{S}.mp3\""},
    "main\\corn\\ffmpeg -i \"{P}\" \"{S}.mp3\"",
    ".mp3",
    {".mp3", ".pcm"},
};

constexpr Recipe kSilkEncode = {
    "\\main\\corn\\silkencoder.exe",
    kSilkToolMissing,
    kSilkInputMissing,
    KS_GBK("silk编码->编码完成"),
    {"main\\corn\\ffmpeg -i \"{P}\" -f s16le -ar 24000 -ac 1 -acodec pcm_s16le \"{S}.pcm\"",
     "main\\corn\\silkencoder pts -i \"{S}.pcm\" -o \"{S}.silk\" -s 24000"},
    nullptr,
    ".silk",
    {".pcm", ".silk"},
};

constexpr Recipe kAmrEncode = {
    nullptr,
    KS_GBK("amr解码->corn文件夹缺少语音转码库，请自行到官网或交流群下载"),
    KS_GBK("amr解码->音频文件不存在"),
    KS_GBK("amr编码->编码完成"),
    {"main\\corn\\ffmpeg -i \"{P}\" -f wav \"{S}.wav\"",
     "main\\corn\\ffmpeg -i \"{S}.wav\" -ar 8000 -ab 12.2k -ac 1 \"{S}.amr\""},
    nullptr,
    ".amr",
    {".wav", ".amr"},
};

void logText(HostApi& api, const char* text) {
  api.输出日志(text);  // the answer is a text of ours, freed here unread
}

HeapText join(std::string_view a, std::string_view b, std::string_view c = {}) {
  TextBuilder t;
  t.append(a).append(b).append(c);
  return HeapText(t.take());
}

// The path goes between double quotes into a command line. A quote in it would end the
// quoted argument and let the rest of the name add arguments of its own, and no Windows
// file name holds a quote or a control character, so such a path names no input file.
bool usableInput(const char* path) {
  if (path == nullptr || *path == 0) return false;
  for (const char* p = path; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c < 0x20) return false;
  }
  return plat::FileExists(path);
}

// Differs between runs and processes: the clock, the processor time and where the loader put
// the library.
uint64_t seed() {
  uint64_t s = static_cast<uint64_t>(time(nullptr)) << 20;
  s ^= static_cast<uint64_t>(clock());
  s ^= static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&kSilkDecode)) << 32;
  return s;
}

// 1000 to 999999. splitmix64 steps over one atomic counter, so threads never share a step.
uint32_t tempNumber() {
  constexpr uint64_t kGamma = 0x9E3779B97F4A7C15ull;
  static std::atomic<uint64_t> state{seed()};
  uint64_t z = state.fetch_add(kGamma, std::memory_order_relaxed) + kGamma;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<uint32_t>(1000 + z % 999000);
}

// The voice folder, a backslash, the random number and the input's file name (what follows
// its last backslash, found by characters), cut before the last dot wherever it is; empty
// when there is no dot at all.
HeapText stemFor(const char* voiceFolder, std::string_view path) {
  size_t slash = ks::gbkFindLast(path, '\\');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  TextBuilder f;
  f.append(voiceFolder).append('\\').appendInt(tempNumber()).append(name);
  std::string_view full = f.view();
  size_t dot = ks::gbkFindLast(full, '.');
  if (dot == std::string_view::npos) return HeapText(textCopy(""));
  return HeapText(textCopyN(full.data(), dot));
}

// The command line of a template: one pass, so a path holding "{S}" stays as it is.
HeapText commandLine(CommandTemplate tpl, std::string_view input, std::string_view stem) {
  TextBuilder line;
  for (const char* p = tpl; *p;) {
    if (p[0] == '{' && (p[1] == 'P' || p[1] == 'S') && p[2] == '}') {
      line.append(p[1] == 'P' ? input : stem);
      p += 3;
    } else {
      line.append(*p++);
    }
  }
  return HeapText(line.take());
}

// Starts the command hidden and waits for it without a time limit. Whether it started and
// how it ended does not matter: a tool that failed simply leaves no output.
void runHidden(const HeapText& line) {
  plat::ProcessInformation pi;
  if (!plat::CreateProcessA(line.get(), true, &pi)) return;
  plat::WaitForSingleObject(pi.hProcess, plat::kInfinite);
  plat::CloseHandle(pi.hThread);
  plat::CloseHandle(pi.hProcess);
}

bool startsWithAmrMagic(const char* path) {
  size_t n = 0;
  unsigned char* bytes = plat::ReadWholeFile(path, &n);
  bool amr = bytes != nullptr && n >= 5 && memcmp(bytes, "#!AMR", 5) == 0;
  plat::HeapFree(plat::GetProcessHeap(), 0, bytes);
  return amr;
}

ByteArray readBack(const HeapText& file) {
  size_t n = 0;
  unsigned char* bytes = plat::ReadWholeFile(file.get(), &n);
  ByteArray result = ByteArray::copyOf(bytes, bytes ? n : 0);
  plat::HeapFree(plat::GetProcessHeap(), 0, bytes);
  return result;
}

ByteArray convert(HostApi& api, const Recipe& r, const char* path) {
  const char* host = ks::hostFolder();
  bool tools = plat::FileExists(join(host, kFfmpeg).get());
  if (tools && r.secondTool != nullptr) tools = plat::FileExists(join(host, r.secondTool).get());
  if (!tools) {
    logText(api, r.toolMissing);
    return ByteArray::copyOf(nullptr, 0);
  }
  if (!usableInput(path)) {
    logText(api, r.inputMissing);
    return ByteArray::copyOf(nullptr, 0);
  }

  HeapText voice = join(host, kVoiceFolder);
  HeapText stem = stemFor(voice.get(), path);
  if (!plat::FileExists(voice.get())) plat::CreateDirectoryA(voice.get());

  std::string_view input(path);
  if (r.amrCommand != nullptr && startsWithAmrMagic(path)) {
    runHidden(commandLine(r.amrCommand, input, stem.view()));
  } else {
    for (CommandTemplate c : r.commands) {
      if (c != nullptr) runHidden(commandLine(c, input, stem.view()));
    }
  }

  ByteArray result = readBack(join(stem.view(), r.output));
  for (const char* ext : r.deleted) plat::DeleteFileA(join(stem.view(), ext).get());
  logText(api, r.finished);
  return result;
}

}  // namespace

ByteArray silkDecode(HostApi& api, const char* path) {
  return convert(api, kSilkDecode, path);
}
ByteArray silkEncode(HostApi& api, const char* path) {
  return convert(api, kSilkEncode, path);
}
ByteArray amrEncode(HostApi& api, const char* path) {
  return convert(api, kAmrEncode, path);
}

}  // namespace ks

// A stand-in for the host's audio tools in tests. Copied into a host folder's "main\corn"
// as ffmpeg.exe, silk_v3_decoder.exe or silkencoder.exe (or as echoargs.exe), it
//  - appends the command line it was started with to "tool-log.txt" in the current
//    directory, one line each;
//  - writes its output file: the tool's name, '(', the bytes of its input file, ')'. It
//    writes nothing when its input cannot be read or "stub-silent" exists in the current
//    directory.
// As echoargs (or any name starting "echo") it writes its arguments (argv[1] on), one per line, to
// "args.txt". Paths are used as given, with each '\' character (not the second byte of a GBK
// character) turned into '/', which both systems accept.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gbk.h"
#include "platform/platform.h"

namespace ks {

namespace {

std::string toolName(const char* argv0) {
  std::string s(argv0);
  size_t cut = s.find_last_of("/\\");
  if (cut != std::string::npos) s = s.substr(cut + 1);
  size_t dot = s.rfind('.');
  if (dot != std::string::npos) s = s.substr(0, dot);
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string slashes(std::string p) {
  for (size_t i = 0, n; i < p.size(); i += n) {
    n = ks::gbk::charLength(p.data(), i, p.size());
    if (n == 1 && p[i] == '\\') p[i] = '/';
  }
  return p;
}

void appendFile(const char* name, const std::string& text) {
  if (FILE* f = fopen(name, "ab")) {
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
}

// The argument after flag, or "".
std::string after(const std::vector<std::string>& args, const char* flag) {
  for (size_t i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == flag) return args[i + 1];
  }
  return std::string();
}

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  std::string tool = toolName(argv[0]);
  if (tool.rfind("echo", 0) == 0) {  // "echoargs", "echo args"
    std::string out;
    for (int i = 1; i < argc; ++i) out += args[i] + "\n";
    appendFile("args.txt", out);
    return 0;
  }
  appendFile("tool-log.txt", std::string(plat::GetCommandLineA()) + "\n");

  std::string input, output;
  if (tool == "ffmpeg") {
    input = after(args, "-i");
    output = args.back();
  } else if (tool == "silk_v3_decoder" && argc >= 3) {
    input = args[1];
    output = args[2];
  } else if (tool == "silkencoder") {
    input = after(args, "-i");
    output = after(args, "-o");
  }
  if (input.empty() || output.empty() || plat::FileExists("stub-silent")) return 1;

  size_t n = 0;
  unsigned char* bytes = plat::ReadWholeFile(input.c_str(), &n);
  if (bytes == nullptr) return 1;
  std::string content = tool + "(" + std::string(reinterpret_cast<char*>(bytes), n) + ")";
  plat::HeapFree(plat::GetProcessHeap(), 0, bytes);
  FILE* f = fopen(slashes(output).c_str(), "wb");
  if (f == nullptr) return 1;
  fwrite(content.data(), 1, content.size(), f);
  fclose(f);
  return 0;
}

}  // namespace ks

int main(int argc, char** argv) {
  return ks::run(argc, argv);
}

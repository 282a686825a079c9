#include "devhost/record_line.h"

#include <cstdio>
#include <cstdlib>

#include "devhost/text_convert.h"

namespace ks {

namespace devhost {

namespace {

std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); i++) {
    // The turn at i == s.size() closes the last part, so an empty s gives one empty part. The
    // parts are views into s and hold no copy.
    if (i == s.size() || s[i] == sep) {
      parts.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

const char8_t kRecordLineFormat[] =
    u8R"(Record lines, one per host call, fields separated by TAB:
  NAME  WORDS  [INDEX=TEXT]...
NAME is the host function (UTF-8); WORDS the raw 32-bit argument words it received,
8 lowercase hex digits each, separated by single spaces, the plug-in key's word first; a
64-bit argument is two words, low word first. Each INDEX=TEXT names a word (0-based) that
points to a text and gives the text in UTF-8 with \ TAB LF CR written as \\ \t \n \r; word 0
(the key) always has one; a null text pointer has none. Example:
  发送群消息	0804c1a0 00002711 00000000 00004e21 00000000 0804d2b0 00000000	0=kestrune-dev-key	5=...
)";

std::string escapeField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string unescapeField(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    // Steps over the escaped character, so two backslashes and an n give one backslash and an n,
    // not a line feed.
    char e = s[++i];
    out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
  }
  return out;
}

std::string formatRecordLine(const RecordedCall& call) {
  std::string line = call.name;
  line += '\t';
  char hex[12];
  for (size_t i = 0; i < call.words.size(); i++) {
    snprintf(hex, sizeof hex, i ? " %08x" : "%08x", call.words[i]);
    line += hex;
  }
  for (const auto& [index, text] : call.texts) {
    line += '\t';
    line += std::to_string(index);
    line += '=';
    line += escapeField(text);
  }
  return line;
}

bool parseRecordLine(std::string_view line, RecordedCall* call) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  std::vector<std::string_view> fields = split(line, '\t');
  if (fields.size() < 2 || fields[0].empty()) return false;
  // Built aside, so *call is untouched when a later field is bad.
  RecordedCall c;
  c.name = std::string(fields[0]);
  if (!fields[1].empty()) {
    for (std::string_view w : split(fields[1], ' ')) {
      // Eight digits keep the value within 32 bits and rule out the empty part that a double space
      // leaves.
      if (w.size() != 8) return false;
      char* end = nullptr;
      std::string digits(w);
      unsigned long v = strtoul(digits.c_str(), &end, 16);
      if (*end != 0) return false;
      c.words.push_back(static_cast<uint32_t>(v));
    }
  }
  for (size_t i = 2; i < fields.size(); i++) {
    size_t eq = fields[i].find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    int index = atoi(std::string(fields[i].substr(0, eq)).c_str());
    c.texts[index] = unescapeField(fields[i].substr(eq + 1));
  }
  *call = std::move(c);
  return true;
}

std::vector<RecordedCall> parseRecordLines(std::string_view text) {
  std::vector<RecordedCall> calls;
  for (std::string_view line : split(text, '\n')) {
    RecordedCall c;
    if (parseRecordLine(line, &c)) calls.push_back(std::move(c));
  }
  return calls;
}

}  // namespace devhost

}  // namespace ks

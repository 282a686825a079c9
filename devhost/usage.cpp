// The --help text. Its lists come from their tables: the options and the script's own lines
// (devhost/options.cpp, devhost/script.cpp), the host's own functions (devhost/host_side.h),
// the record line (devhost/record_line.h), the outcome order and the exit statuses
// (devhost/exit_codes.h); the prose between them is written here.
#include <algorithm>
#include <string>
#include <vector>

#include "devhost/devhost.h"
#include "devhost/exit_codes.h"
#include "devhost/host_side.h"
#include "devhost/options.h"
#include "devhost/record_line.h"
#include "devhost/script.h"

namespace ks {

namespace devhost {

namespace {

constexpr const char8_t* kIntroduction =
    u8R"(usage: kestrune-host [options] PLUGIN [events...]
       kestrune-host [options] --script FILE PLUGIN
       kestrune-host --watch [options] --script FILE PLUGIN

Plays the host for the Kestrune plug-in PLUGIN (Kestrune.dll, or Kestrune.so in the Linux
build; a bare file name is the file in the current folder): loads it, calls 初始化 with an
API table of this program's own host functions and prints a summary of the manifest, calls
_AppStart, delivers the events in the order given and prints what the plug-in sends back
through the host functions. Events are delivered through the entry addresses the manifest
lists, as the host does. Texts on the command line are UTF-8 and may hold \uXXXX, \r, \n,
\t and \\; output is UTF-8.
)";

constexpr const char8_t* kNames =
    u8R"(
NAME is a host function's name as the host-function list writes it; a name the list does not
have is an error, and the nearest real name is offered. Numbers out of their range are errors:
)";

constexpr const char8_t* kUnanswered =
    u8R"(. Every other host
function that could be a stub but is not one is unanswered: it is in the API table, records
its calls and answers 0 or an empty text, as an absent function does, and its first call
prints its name and the stub line that would answer it (with --fail-unanswered the run
fails). --absent removes any function from the table.

Permissions, as the host applies them: a call of a host function that the permission list
names but the manifest (of the last 初始化) does not request is refused. It answers as an
absent function does (0 or an empty text; the own functions do nothing), the host prints
"kestrune-host: REFUSED:" with the function, the export and event it came from (with its
script line) and the permission entry that allows it, {ks::permission::NAME, KS_GBK("...")},
and the run ends with exit status 10. --allow-unrequested NAME allows such calls of NAME.
Functions the permission list does not name need no request.

Scenario scripts (--script FILE): plain text in UTF-8, one command per line. Words are
separated by blanks (spaces, TABs); a word that holds blanks is written in double quotes,
and a quote inside it as \". In every text \uXXXX, \r, \n, \t and \\ are replaced as on
the command line. A # at the start of a word begins a comment to the end of the line;
empty lines are skipped.
  Set-up lines: the host options without the leading --, with the same arguments:
)";

constexpr const char8_t* kSetUpExample =
    u8R"(  for example  account "10001=3天4时5分6秒 收12条 发34条". They come before every other line.
  The plug-in is started after them (line "start" below).
  Event lines: the events without the leading --, with the same arguments:
)";

constexpr const char8_t* kScriptLinesHead =
    u8R"(  The script's own lines; expectations are checked when their line is reached:
)";

constexpr const char8_t* kPatterns =
    u8R"(  ARG and VALUE: an exact text, written as a word; * for any value; /RE/ for a regular
  expression (ECMAScript, found anywhere in the value: anchor it with ^ and $); null for a
  null text pointer, quoted or not (for the exact text * write /^\*$/). Escapes are
  replaced before a word is read as a pattern: /\\\\/ finds one backslash. Arguments
  compare as text: numbers in decimal, flags as true or false, texts as they are.
  A failed expectation prints the script line, what was expected and what was sent (texts
  written as script words), and the run goes on; the program then exits with status 4.
  Example:
    account "10001=2天3时 收12条 发3条"
    wait 2
    group 10001 10001 20001 Kestrune
    expect 取框架QQ
    expect 发送群消息 10001 20001 "/^账号：10001\r\n框架运行时间：\r\n[0-9]+秒\r\n/" false
    group 10002 10001 20001 Kestrune   # another member: no reply
    expect-none 发送群消息

)";

constexpr const char8_t* kEnding =
    u8R"(
Console lines: "manifest: KEY=VALUE" (appname, appv, sdkv, author, describe, each entry
address with the export found there, permissions=COUNT and the permission names after it,
a name requested twice counting once), "EXPORT: RESULT" for each call, and "host: ..." for what
the plug-in sent (group messages, logs); with a script, "scenario: ..." at the end.
Output is UTF-8 with the system's line ends (CR LF on Windows).

A crash of the plug-in (an access violation, an illegal instruction, ...) is caught: the
host prints "kestrune-host: CRASH:" with the export it called, the event and its script
line, the fault and its address, then the module and offset of the faulting instruction
and the addr2line command that maps it to a source line, and exits with status 9.

A manifest that is not JSON is a broken host rule: the FAULT line names the manifest key
whose text broke it and the bytes at the parse position, and none of the script's
expectations counts as met.

The host's clock: the API table lists "kestrune-host:clock", through which the plug-in's
timers read the local time and attach their settle routine. The clock starts at the clock
set-up's time (2026-01-05 09:00:00 unless set) and stands still (wait does not move it);
advance and advance-to move it, stopping at each whole second on the way (minute for an
advance beyond an hour, hour beyond 60 hours, day beyond 150 days) and calling the settle
routine at each, so what falls due runs in order with the clock at its time, with no real
waiting. The host also calls the settle routine after every other step, so the plug-in's
queued jobs have run before the next expectation. "clock: advance ..." says how it moved;
once it moved, each host call gets a line "clock: DATE TIME: NAME", and its thread, first.

The plug-in's life: stop, start, unload, load and reload play a restart within one run. A
host call after _AppEnd returned (until the next _AppStart) that is not made on the host's
thread in an export call — a timer or job left running — is a broken host rule, as is any
call after _AppUnload returned outside a later export call; the FAULT line names the call
and the thread. So is a thread the plug-in started that still runs when _AppUnload has
returned (Linux: new since the load; Windows: also started in the plug-in or through the C
runtime, as std::thread starts them), named with its id. A call into the plug-in that does
not return within call-timeout SECONDS (10 unless set) prints "kestrune-host: TIMEOUT:"
with the call and its event and ends the run at once with exit status 11.

When a run has several of these outcomes, the first in this order decides its exit status
(a failed run never ends with 0):
)";

const char* plain(const char8_t* s) {
  return reinterpret_cast<const char*>(s);
}

// The column where a row's help begins.
constexpr size_t kHelpColumn = 32;
constexpr size_t kWidth = 92;

// The characters of a UTF-8 text (its width on a terminal, near enough).
size_t characters(const std::string& s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// "  --NAME ARGS   HELP", the help's further lines under its first.
void appendRow(std::string* out, const std::string& left, const char8_t* help) {
  std::string line = left;
  if (characters(line) + 2 > kHelpColumn) {
    *out += line + "\n";
    line.clear();
  }
  line.append(kHelpColumn - characters(line), ' ');
  for (const char* p = plain(help); *p != 0; p++) {
    if (*p == '\n') {
      *out += line + "\n";
      line.assign(kHelpColumn, ' ');
    } else {
      line += *p;
    }
  }
  *out += line + "\n";
}

// "NAME ARGS" of a row.
std::string synopsisLine(const OptionInfo& row) {
  const std::string words = row.synopsis();
  return row.name + (words.empty() ? "" : " " + words);
}

// The options of one use, each "  --NAME ARGS   HELP".
void appendOptions(std::string* out, OptionUse use) {
  for (const OptionInfo& row : optionRows()) {
    if (row.use == use) appendRow(out, "  --" + synopsisLine(row), row.help);
  }
}

// The items separated by ", ", wrapped under indent.
void appendList(std::string* out, const std::vector<std::string>& items, const std::string& indent,
                const char* end) {
  std::string line = indent;
  for (size_t i = 0; i < items.size(); i++) {
    const std::string item = items[i] + (i + 1 < items.size() ? "," : end);
    if (line.size() > indent.size() && characters(line) + 1 + characters(item) > kWidth) {
      *out += line + "\n";
      line = indent;
    }
    if (line.size() > indent.size()) line += ' ';
    line += item;
  }
  *out += line + "\n";
}

// The script lines of one use as --help lists them: "group FROM SELF GROUP TEXT".
std::vector<std::string> synopses(OptionUse use) {
  std::vector<std::string> out;
  for (const OptionInfo& row : optionRows()) {
    if (row.use == use) out.push_back(synopsisLine(row));
  }
  return out;
}

// The whole-number arguments of the options, each name with its range once.
void appendNumberRanges(std::string* out) {
  std::vector<std::string> ranges;
  for (const OptionInfo& row : optionRows()) {
    for (int i = 0; i < row.argumentCount(); i++) {
      const ArgumentInfo& a = row.arguments[i];
      if (a.kind != ValueKind::kNumber) continue;
      const std::string range =
          std::string(a.name) + " " + std::to_string(a.least) + " to " + std::to_string(a.most);
      if (std::find(ranges.begin(), ranges.end(), range) == ranges.end()) ranges.push_back(range);
    }
  }
  appendList(out, ranges, "  ", ".");
}

// "  CODE  MEANING" lines.
std::string statusLine(int code, const char* meaning) {
  return (code < 10 ? "  " : " ") + std::to_string(code) + "  " + meaning + "\n";
}

}  // namespace

std::string devhostUsage() {
  std::string text = plain(kIntroduction);
  text += "\nEvents:\n";
  appendOptions(&text, OptionUse::kEvent);
  text += "\nHost:\n";
  appendOptions(&text, OptionUse::kSetUp);
  text += "\nInput and output:\n";
  appendOptions(&text, OptionUse::kCommandLine);
  text += plain(kNames);
  appendNumberRanges(&text);
  text += "\nOwn host functions: ";
  const std::vector<std::string> own = answeredFunctionNames();
  for (size_t i = 0; i < own.size(); i++) text += (i > 0 ? ", " : "") + own[i];
  text += plain(kUnanswered);
  appendList(&text, synopses(OptionUse::kSetUp), "    ", "");
  text += plain(kSetUpExample);
  appendList(&text, synopses(OptionUse::kEvent), "    ", "");
  text += plain(kScriptLinesHead);
  for (const OptionInfo& row : scriptLineRows())
    appendRow(&text, "    " + synopsisLine(row), row.help);
  text += plain(kPatterns);
  text += plain(kRecordLineFormat);
  text += plain(kEnding);
  int rank = 0;
  for (Exit e : kOutcomeOrder) {
    text += "  " + std::to_string(++rank) + "." + statusLine(exitCode(e), exitMeaning(e));
  }
  text += "\nExit status:\n";
  for (const ExitInfo& e : kExitCodes) text += statusLine(e.code, e.meaning);
  return text;
}

}  // namespace devhost

}  // namespace ks

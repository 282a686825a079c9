// The --help text: the options, the scenario script format, the record and console lines.
#include "base/gbk_literal.h"
#include "devhost/devhost.h"
#include "devhost/exit_codes.h"

namespace ks {

namespace devhost {

namespace {

constexpr auto& kUsage = KS_GBK(R"(usage: kestrune-host [options] PLUGIN [events...]
       kestrune-host [options] --script FILE PLUGIN
       kestrune-host --watch [options] --script FILE PLUGIN

Plays the host for the Kestrune plug-in PLUGIN (Kestrune.dll, or Kestrune.so in the Linux
build; a bare file name is the file in the current folder): loads it, calls 初始化 with an
API table of this program's own host functions and prints a summary of the manifest, calls
_AppStart, delivers the events in the order given and prints what the plug-in sends back
through the host functions. Events are delivered through the entry addresses the manifest
lists, as the host does. Texts on the command line are UTF-8 and may hold \uXXXX, \r, \n,
\t and \\; output is UTF-8.

Events:
  --group FROM SELF GROUP TEXT  group message (_OnGroup): sender FROM, receiving account
                                SELF, group number GROUP
  --private FROM SELF TEXT      private message (_OnPrivate)
  --guild TEXT                  guild message (_OnGuildPush)
  --event TYPE TEXT             system event (_OnEvent) of type TYPE
  --plugin-message TEXT         plug-in message (_OnPluginMessage), TEXT as its fourth text;
                                prints the reply
  --ticket TEXT                 _GetTicket; prints the reply
  --phone-code TEXT             _GetPhoneVefCode; prints the reply
  --app-end, --app-unload, --control-panel   call that export
  --init                        call 初始化 again (a new handshake)
  --wait SECONDS                let the host run SECONDS before the next event (so the
                                status reply has a host running time to show)

Host:
  --key TEXT                    plug-in key given to 初始化 (default kestrune-dev-key)
  --init-null                   call 初始化 with two null pointers instead
  --account NUMBER[=STATUS]     a logged-in account in the answer of 取框架QQ, with STATUS
                                as its 收发信息 (repeatable; default one account:
                                10001=0天1时2分3秒 收0条 发0条)
  --answer NAME=TEXT            host function NAME answers TEXT (for 取框架QQ: the whole
                                answer instead of the account list)
  --null-answer NAME            host function NAME answers a null pointer
  --absent NAME                 leave host function NAME out of the API table
  --stub NAME                   also offer host function NAME as a recording stub: it
                                records its words and answers its --answer text (a number
                                for boolean and integer results), else an empty text or 0;
                                only functions whose methods pass their arguments unchanged
                                (their words follow from the argument kinds)
  --stub-all                    offer every such host function as a stub
  --fail-unanswered             a call of a host function this host does not answer fails
                                the run (exit status 8)
  --allow-unrequested NAME      the plug-in may call host function NAME although its
                                manifest does not ask permission for it (repeatable)
  --no-start                    do not call _AppStart
  --script FILE                 take the events from the scenario script FILE (below);
                                events may then not be given on the command line
  --record FILE                 write one record line per host call to FILE (- = stdout)
  --manifest FILE               write the manifest text, converted to UTF-8, to FILE
  --quiet                       print only record lines sent to stdout and errors
  --watch                       run again whenever PLUGIN or the script changes (a
                                rebuild, an edit) or a line is typed, each run in a process
                                of its own on a private copy of PLUGIN, with one summary
                                line per run ("watch: TIME run N: passed" or what failed,
                                the exit status, the time); Ctrl-C or the end of input ends
                                it with the last run's exit status
  --help                        this text

NAME is a host function's name as the host-function list writes it; a name the list does not
have is an error, and the nearest real name is offered. Numbers out of their range are errors.

Own host functions: 输出日志, 发送群消息, 取框架QQ, 取插件数据目录, 取插件文件名. Every other host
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
    key TEXT, init-null, account NUMBER[=STATUS], answer NAME=TEXT, null-answer NAME,
    absent NAME, stub NAME, stub-all, fail-unanswered, allow-unrequested NAME, no-start
  for example  account "10001=3天4时5分6秒 收12条 发34条". They come before every other line.
  The plug-in is started after them: loaded, 初始化 and _AppStart called (not with no-start),
  at the line "start" or else at the first line of another kind.
  Event lines: the events without the leading --, with the same arguments:
    group FROM SELF GROUP TEXT, private FROM SELF TEXT, guild TEXT, event TYPE TEXT,
    plugin-message TEXT, ticket TEXT, phone-code TEXT, app-end, app-unload,
    control-panel, init
  and "wait SECONDS", which waits but is no event.
  Expectations, checked when their line is reached:
    expect NAME [ARG...]        the plug-in called host function NAME with these arguments:
                                the first call of NAME since the start that no earlier
                                expect matched and whose arguments match ARG... in order
                                (arguments after the plug-in key; those left out are not
                                compared). The call counts as matched from then on.
    expect-none NAME [ARG...]   no call of NAME (* for any host function) with matching
                                arguments since the last event line, other than calls an
                                expect matched
    expect-reply VALUE          the answer of the last event line's export: the text of
                                _OnPluginMessage, _GetTicket, _GetPhoneVefCode or 初始化
                                (init: the manifest), the number the others return; after
                                the start that of _AppStart
    expect-manifest KEY VALUE   the manifest of the last handshake: KEY permissions is the
                                number of permission entries, an entry key (useproaddres,
                                groupmsaddres, ...) the export at its address (the number
                                when none is there), any other KEY a path into the manifest
                                (appname, data.needapilist.输出日志.desc) giving its text
    expect-crash                the event line just before crashes the plug-in; nothing
                                may follow (the crash ends the run, which then exits as
                                if the script had ended there)
  ARG and VALUE: an exact text, written as a word; * for any value; /RE/ for a regular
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

Record lines, one per host call, fields separated by TAB:
  NAME  WORDS  [INDEX=TEXT]...
NAME is the host function (UTF-8); WORDS the raw 32-bit argument words it received,
8 lowercase hex digits each, separated by single spaces, the plug-in key's word first; a
64-bit argument is two words, low word first. Each INDEX=TEXT names a word (0-based) that
points to a text and gives the text in UTF-8 with \ TAB LF CR written as \\ \t \n \r; word 0
(the key) always has one. Example:
  发送群消息	0804c1a0 00002711 00000000 00004e21 00000000 0804d2b0 00000000	0=kestrune-dev-key	5=...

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

When a run has several of these outcomes, the first in this order decides its exit status
(a failed run never ends with 0):
)");

// "  CODE  MEANING" lines.
std::string statusLine(int code, const char* meaning) {
  return (code < 10 ? "  " : " ") + std::to_string(code) + "  " + meaning + "\n";
}

}  // namespace

std::string devhostUsage() {
  std::string text = kUsage;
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

#!/usr/bin/env python3
"""The status command end to end: the development host loads the real plug-in, lists its
accounts, delivers group messages and records what the plug-in sends back.

usage: status_e2e.py [--emulator PROGRAM] [--windows-paths] HOST PLUGIN

--windows-paths hands the host its file paths through drive Z: (a Windows host under Wine).

Run with TZ set to a fixed zone; this script reads local time in the same zone as the host.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

SELF = 10001
OTHER = 20002
GROUP = 987654321012
SELF_STATUS = "2天3时4分 收12条 发3条"
OTHER_STATUS = "5秒 收0条 发0条"

REPLY = re.compile(
    r"账号：(?P<account>-?\d+)\r\n"
    r"框架运行时间：\r\n(?P<host>[^\r\n]*)\r\n"
    r"本账号运行时间：\r\n(?P<account_time>[^\r\n]*)\r\n"
    r"当前时间：\r\n(?P<now>[^\r\n]*)\Z")
DURATION = re.compile(r"(?:(\d+)天)?(?:(\d+)时)?(?:(\d+)分)?(?:(\d+)秒)?\Z")
DATE_TIME = re.compile(r"(\d+)年(\d+)月(\d+)日(?:(\d+)时(?:(\d+)分(?:(\d+)秒)?)?)?\Z")

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what, file=sys.stderr)
    return ok


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)),
                  text)


def record_lines(path):
    """(name, words, {index: text}) for each host call."""
    calls = []
    with open(path, encoding="utf-8", newline="\n") as f:
        for line in f.read().split("\n"):
            line = line.rstrip("\r")
            if not line:
                continue
            fields = line.split("\t")
            texts = {}
            for field in fields[2:]:
                index, _, text = field.partition("=")
                texts[int(index)] = unescape(text)
            calls.append((fields[0], [int(w, 16) for w in fields[1].split()], texts))
    return calls


def int64(words, low):
    v = words[low] | (words[low + 1] << 32)
    return v - (1 << 64) if v >= 1 << 63 else v


def seconds_of(duration):
    m = DURATION.match(duration)
    if not m:
        return None
    d, h, mi, s = (int(x) if x else 0 for x in m.groups())
    return ((d * 24 + h) * 60 + mi) * 60 + s


def escaped(text):
    """text with every non-ASCII character as \\uXXXX, which the host reads back: a Windows
    program's command line does not carry UTF-8."""
    return "".join(c if ord(c) < 0x80 else "\\u%04x" % ord(c) for c in text)


def run_host(args, options, events):
    def host_path(path):
        return "Z:" + path.replace("/", "\\") if options.windows_paths else path

    with tempfile.TemporaryDirectory() as tmp:
        record = os.path.join(tmp, "record.txt")
        command = ([options.emulator] if options.emulator else []) + \
            [options.host, "--quiet", "--record", host_path(record)] + args + \
            [host_path(os.path.abspath(options.plugin))] + events
        before = time.time()
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        after = time.time()
        check(done.returncode == 0, "host exit status %d: %s" % (
            done.returncode, done.stderr.decode("utf-8", "replace")))
        calls = record_lines(record) if os.path.exists(record) else []
    return calls, before, after


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="")
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("host")
    parser.add_argument("plugin")
    a = parser.parse_args()

    accounts = ["--account", escaped("%d=%s" % (OTHER, OTHER_STATUS)),
                "--account", escaped("%d=%s" % (SELF, SELF_STATUS))]
    events = [
        "--group", str(OTHER), str(SELF), str(GROUP), "Kestrune",   # another member: no reply
        "--group", str(SELF), str(SELF), str(GROUP), "kestrune",    # not the command
        "--group", str(SELF), str(SELF), str(GROUP), "Kestrune",    # the command
        "--group", "30003", "30003", str(GROUP), "Kestrune",        # not a listed account
    ]
    calls, before, after = run_host(accounts, a, events)

    lists = [c for c in calls if c[0] == "取框架QQ"]
    sends = [c for c in calls if c[0] == "发送群消息"]
    check(len(lists) == 2, "取框架QQ called %d times, expected 2" % len(lists))
    if check(len(sends) == 1, "发送群消息 called %d times, expected 1" % len(sends)):
        name, words, texts = sends[0]
        check(len(words) == 7, "发送群消息 received %d words" % len(words))
        check(int64(words, 1) == SELF, "sending account %d" % int64(words, 1))
        check(int64(words, 3) == GROUP, "group %d" % int64(words, 3))
        check(words[6] == 0, "flag word %d, expected false" % words[6])
        m = REPLY.match(texts.get(5, ""))
        print("reply: %r" % texts.get(5))
        if check(m is not None, "reply text %r" % texts.get(5)):
            check(m.group("account") == str(SELF), "account line " + m.group("account"))
            # The host process started when this script started it.
            host_age = seconds_of(m.group("host"))
            limit = int(after - before) + 2
            check(host_age is not None and 0 <= host_age <= limit,
                  "host running time %r, the host ran for at most %d s" % (m.group("host"), limit))
            check(m.group("account_time") == SELF_STATUS.split(" ")[0],
                  "account running time %r" % m.group("account_time"))
            t = DATE_TIME.match(m.group("now"))
            if check(t is not None, "current time %r" % m.group("now")):
                parts = [int(x) if x else 0 for x in t.groups()]
                shown = time.mktime((parts[0], parts[1], parts[2], parts[3], parts[4], parts[5],
                                     0, 0, -1))
                check(int(before) - 1 <= shown <= after + 1,
                      "current time %s is not between %s and %s" % (
                          m.group("now"), time.ctime(before), time.ctime(after)))

    if failures:
        print("%d check(s) failed; calls: %r" % (len(failures), calls), file=sys.stderr)
        return 1
    print("status command end to end: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

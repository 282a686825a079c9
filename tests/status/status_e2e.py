#!/usr/bin/env python3
"""The status reply's clock end to end: the development host runs the status command's
scenario (tests/scenarios/status_command.scenario, which checks the calls and the reply's
form) with the real plug-in, and this script checks what a scenario cannot: the host
running time against how long the host process ran, and the current time against this
machine's clock.

usage: status_e2e.py [--emulator PROGRAM] [--windows-paths] HOST PLUGIN SCENARIO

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

# The scenario waits this long before the first command is answered.
WAITED = 2

HOST_TIME = re.compile(r"\r\n框架运行时间：\r\n(?P<host>[^\r\n]*)\r\n")
NOW = re.compile(r"\r\n当前时间：\r\n(?P<now>[^\r\n]*)\Z")
DURATION = re.compile(r"(?:(\d+)天)?(?:(\d+)时)?(?:(\d+)分)?(?:(\d+)秒)?\Z")
DATE_TIME = re.compile(r"(\d+)年(\d+)月(\d+)日(?:(\d+)时(?:(\d+)分(?:(\d+)秒)?)?)?\Z")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"t": "\t", "n": "\n", "r": "\r"}.get(m.group(1), m.group(1)),
                  text)


def sent_texts(path):
    """The message text (word 5) of each 发送群消息 record line."""
    texts = []
    with open(path, encoding="utf-8", newline="\n") as f:
        for line in f.read().split("\n"):
            fields = line.rstrip("\r").split("\t")
            if fields[0] == "发送群消息":
                texts += [unescape(f[2:]) for f in fields[2:] if f.startswith("5=")]
    return texts


def seconds_of(duration):
    m = DURATION.match(duration)
    if not m:
        return None
    d, h, mi, s = (int(x) if x else 0 for x in m.groups())
    return ((d * 24 + h) * 60 + mi) * 60 + s


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="")
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("host")
    parser.add_argument("plugin")
    parser.add_argument("scenario")
    a = parser.parse_args()

    def host_path(path):
        return "Z:" + path.replace("/", "\\") if a.windows_paths else path

    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        record = os.path.join(tmp, "record.txt")
        command = ([a.emulator] if a.emulator else []) + [
            a.host, "--quiet", "--record", host_path(record),
            "--script", host_path(os.path.abspath(a.scenario)),
            host_path(os.path.abspath(a.plugin))]
        before = time.time()
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        after = time.time()
        if done.returncode != 0:
            failures.append("host exit status %d: %s" % (
                done.returncode, done.stderr.decode("utf-8", "replace")))
        texts = sent_texts(record) if os.path.exists(record) else []

    if not texts:
        failures.append("no status reply was sent")
    limit = int(after - before) + 2
    for text in texts:
        host = HOST_TIME.search(text)
        now = NOW.search(text)
        # The host process started when this script started it.
        age = seconds_of(host.group("host")) if host else None
        if age is None or not WAITED <= age <= limit:
            failures.append("host running time in %r: the host ran %d to %d s" % (
                text, WAITED, limit))
        t = DATE_TIME.match(now.group("now")) if now else None
        if t is None:
            failures.append("current time in %r" % text)
            continue
        parts = [int(x) if x else 0 for x in t.groups()]
        shown = time.mktime((parts[0], parts[1], parts[2], parts[3], parts[4], parts[5], 0, 0, -1))
        if not int(before) - 1 <= shown <= after + 1:
            failures.append("current time %s is not between %s and %s" % (
                now.group("now"), time.ctime(before), time.ctime(after)))

    for f in failures:
        print("FAILED: " + f, file=sys.stderr)
    if failures:
        return 1
    print("status reply clock: %d replies checked" % len(texts))
    return 0


if __name__ == "__main__":
    sys.exit(main())

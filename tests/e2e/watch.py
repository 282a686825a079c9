#!/usr/bin/env python3
"""kestrune-host --watch end to end: the loop runs the scenario, and runs it again after each
change, on a copy of the library in a folder of its own:
  1. the first plug-in (answering "one"): the run passes;
  2. a line typed: the scenario runs again, unchanged, and passes;
  3. the second one written over it in pieces, as a slow linker writes, for longer than the
     loop's settle time (each piece within it): one run once the file holds still, which
     fails on the expectation (it answers "two"), no run of the half-written file;
  4. a file that is no library (a broken build): the run fails (status 6), watching goes on;
  5. the crashing plug-in and a script edited to crash it: the run reports the crash under
     the library's own name (status 9), watching goes on;
  6. the first plug-in and script back: the run passes again;
  7. the end of its input, which is no terminal (a pipe): the loop keeps watching, and the
     faulty plug-in with a script that makes it hang: the run ends at its time limit
     (status 11), watching goes on;
and Ctrl-C (SIGINT) ends the loop with the last run's status, no private copy left behind.
Every run answers 取插件文件名 with the library's own name, not its private copy's.

usage: watch.py [--emulator PROGRAM] [--windows-paths] HOST FOLDER ONE TWO CRASHING
"""
import argparse
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

TIMEOUT = 60  # seconds for each expected line
PIECES = 8  # the rebuilt library's pieces, written PIECE_GAP s apart: longer than the
PIECE_GAP = 0.15  # loop's settle time (0.4 s) in all, each gap well within it

SCRIPT = "plugin-message file-name\nexpect-reply {name}\nplugin-message hi\nexpect-reply one\n"
CRASHING_SCRIPT = "group 10001 10001 20001 crash\n"
HANGING_SCRIPT = "group 10001 10001 20001 hang\n"
TIME_LIMIT = 2  # seconds


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--emulator", action="append", default=[])
    p.add_argument("--windows-paths", action="store_true")
    p.add_argument("host")
    p.add_argument("folder")
    p.add_argument("one")
    p.add_argument("two")
    p.add_argument("crashing")
    a = p.parse_args()

    shutil.rmtree(a.folder, ignore_errors=True)
    os.makedirs(a.folder)
    suffix = os.path.splitext(a.one)[1]
    library = os.path.join(a.folder, "plugin" + suffix)
    script = os.path.join(a.folder, "watch.scenario")
    shutil.copyfile(a.one, library)
    script_text = SCRIPT.format(name=os.path.basename(library))
    with open(script, "w", newline="\n") as f:
        f.write(script_text)

    def arg(path):
        return "Z:" + path if a.windows_paths else path

    command = a.emulator + [a.host, "--watch", "--time-limit", str(TIME_LIMIT), "--script",
                            arg(script), arg(library)]
    child = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT)
    lines = queue.Queue()

    def read():
        for raw in child.stdout:
            lines.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    seen = []

    def expect(pattern, what):
        """Reads lines until one matches pattern; returns the summary lines read on the way."""
        summaries = []
        deadline = time.monotonic() + TIMEOUT
        while True:
            try:
                line = lines.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                line = None
            if line is None:
                fail(f"no {what} (expected a line matching {pattern!r})", seen)
            seen.append(line)
            print(line)
            if line.startswith("watch: ") and " run " in line:
                summaries.append(line)
            if re.search(pattern, line):
                return summaries

    def replace(source, pieces=1):
        data = open(source, "rb").read()
        step = -(-len(data) // pieces)
        with open(library, "wb") as f:
            for at in range(0, len(data), step):
                if at:
                    f.flush()
                    time.sleep(PIECE_GAP)
                f.write(data[at:at + step])

    expect(r"^watch: \d\d:\d\d:\d\d run 1: passed; exit status 0, [0-9.]+ s$", "first run")
    child.stdin.write(b"\n")
    child.stdin.flush()
    expect(r"^watch: .* run 2: passed; exit status 0,", "run of a typed line")
    replace(a.two, pieces=PIECES)
    on_the_way = expect(r"^watch: .* run 3: failed: line 4 \(expect-reply one\); exit status 4,",
                        "run of the rebuilt library")
    if len(on_the_way) != 1:
        fail("the half-written library was run: " + "; ".join(on_the_way[:-1]), seen)
    with open(library, "wb") as f:
        f.write(b"not a library\n")
    expect(r"^watch: .* run 4: failed: the library cannot be loaded[^;]*; exit status 6,",
           "run of the broken build")
    replace(a.crashing)
    with open(script, "w", newline="\n") as f:
        f.write(CRASHING_SCRIPT)
    expect(r"the faulting instruction is at plugin" + re.escape(suffix) + r"\+0x", "crash report")
    expect(r"^watch: .* run 5: failed: the plug-in crashed; exit status 9,", "run that crashed")
    replace(a.one)
    with open(script, "w", newline="\n") as f:
        f.write(script_text)
    expect(r"^watch: .* run 6: passed; exit status 0,", "run after the crash")
    child.stdin.close()
    replace(a.crashing)
    with open(script, "w", newline="\n") as f:
        f.write(HANGING_SCRIPT)
    expect(rf"TIME LIMIT: the run took longer than {TIME_LIMIT} s, in _OnGroup", "time limit")
    on_the_way = expect(r"^watch: .* run 7: failed: the run took longer than its time limit; "
                        r"exit status 11,", "run that hung, after the end of input")
    if any("ended after" in line for line in seen):
        fail("the loop ended at the end of input that is no terminal", seen)
    child.send_signal(signal.SIGINT)
    expect(r"^watch: ended after 7 run\(s\) \(Ctrl-C\)$", "end of the loop at Ctrl-C")
    try:
        status = child.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        child.kill()
        fail("the loop did not end at Ctrl-C", seen)
    if status != 11:
        fail(f"exit status {status}, expected the last run's 11", seen)
    left = [n for n in os.listdir(a.folder) if ".watch-" in n]
    if left:
        fail("private copies left behind: " + ", ".join(left), seen)
    print("watch: every step as expected")


def fail(message, seen):
    print("FAILED: " + message, file=sys.stderr)
    sys.exit(1)


if __name__ == "__main__":
    main()

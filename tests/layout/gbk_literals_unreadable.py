#!/usr/bin/env python3
"""The GBK literal check on a tree with a file that is not UTF-8 (raw GBK bytes) and one
that cannot be read: each is named in a clear error, the check fails with status 1, and no
Python traceback is printed. Usage: gbk_literals_unreadable.py TOOL"""
import os
import pathlib
import subprocess
import sys
import tempfile


def main(tool):
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "tests").mkdir()
        (root / "tests" / "ok.cpp").write_text('const char* s = "plain";\n', encoding="utf-8")
        (root / "tests" / "raw.cpp").write_bytes(b'// ok\nconst char* s = "\xb3\xf5\xca\xbc";\n')
        unreadable = root / "tests" / "locked.h"
        unreadable.write_text("// locked\n", encoding="utf-8")
        unreadable.chmod(0)
        can_lock = os.geteuid() != 0  # root reads every file
        done = subprocess.run([sys.executable, tool, "--check", str(root)], capture_output=True,
                              text=True)
        unreadable.chmod(0o644)
    out = done.stdout + done.stderr
    failures = []
    if done.returncode != 1:
        failures.append(f"exit status {done.returncode}, expected 1")
    if "Traceback" in out:
        failures.append("a traceback was printed")
    if "error: tests/raw.cpp:2: not UTF-8 (byte 0xB3 at offset 23)" not in out:
        failures.append("the GBK file is not named with its line and byte")
    if can_lock and "error: tests/locked.h: cannot be read" not in out:
        failures.append("the unreadable file is not named")
    if failures:
        print(out)
        print("\n".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

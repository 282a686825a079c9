#!/usr/bin/env python3
"""The store's crash safety: a child that commits numbered transactions is killed at a random
moment, again and again. After each kill the next child checks the database first: PRAGMA
integrity_check answers ok, and every transaction the killed child reported as committed is
there, whole (the rows are 1..max without a gap, the key-value table's "last" is max), with at
most the one transaction it committed without living to report it.
"""
import argparse
import os
import random
import subprocess
import sys
import time


def start(args, db, mode=None):
    if args.windows_paths:
        db = "Z:" + db.replace("/", "\\")
    cmd = list(args.emulator) + [args.child, db] + ([mode] if mode else [])
    return subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            bufsize=1)


def read_check(p, reported):
    """Reads the child's two check lines; returns max, or raises with what was wrong."""
    integrity = p.stdout.readline().split(maxsplit=1)
    rows = p.stdout.readline().split()
    if integrity[:1] != ["integrity"] or rows[:1] != ["rows"]:
        raise AssertionError(f"the child did not check: {integrity} {rows}")
    if integrity[1].strip() != "ok":
        raise AssertionError(f"integrity_check: {integrity[1].strip()}")
    count, high, last = (int(x) for x in rows[1:4])
    if count != high or last != high:
        raise AssertionError(f"rows {count}, highest {high}, last {last}: not whole")
    if high not in (reported, reported + 1):
        raise AssertionError(f"reported {reported} committed, the database has {high}")
    return high


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--child", required=True)
    ap.add_argument("--db", required=True)
    ap.add_argument("--kills", type=int, required=True)
    ap.add_argument("--max-delay", type=float, default=0.03, help="seconds after the first commit")
    ap.add_argument("--emulator", nargs="*", default=[])
    ap.add_argument("--windows-paths", action="store_true", help="the child sees the path as Z:")
    ap.add_argument("--seed", type=int, default=None)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(args.db + suffix):
            os.remove(args.db + suffix)
    db = args.db
    reported = 0
    checked = 0
    for kill in range(args.kills):
        p = start(args, db)
        try:
            read_check(p, reported)
            first = p.stdout.readline()
            if not first.startswith("committed "):
                raise AssertionError(f"the child did not commit: {first!r}")
            time.sleep(rng.uniform(0, args.max_delay))
            p.kill()
            rest = p.stdout.read()
        except AssertionError as e:
            p.kill()
            print(f"kill {kill} (seed {seed}): {e}")
            return 1
        finally:
            p.wait()
        lines = [first] + rest.splitlines(keepends=True)
        done = [int(l.split()[1]) for l in lines if l.startswith("committed ") and l.endswith("\n")]
        reported = done[-1]
        checked += 1
    p = start(args, db, "check")
    try:
        read_check(p, reported)
    except AssertionError as e:
        print(f"after the last kill (seed {seed}): {e}")
        return 1
    finally:
        p.wait()
    print(f"kills: {args.kills}, transactions reported and found: {reported}, "
          f"integrity_check ok: {checked + 1} of {checked + 1} (seed {seed})")
    return 0


if __name__ == "__main__":
    sys.exit(main())

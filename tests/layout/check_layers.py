#!/usr/bin/env python3
"""Fails when a product folder includes a folder above it.

Reads every #include "..." of the product's folders and checks the included file's folder
against the table below. The side folders (devhost, tests, bench, fuzz, examples) may use
any product folder and are not read.
"""
import pathlib
import re
import sys

# folder -> the folders its files may include (its own is always allowed).
ALLOWED = {
    "platform": set(),
    "base": {"platform"},
    "json": {"base", "platform"},
    "host": {"base", "platform"},
    "api": {"host", "base", "platform"},
    "status": {"api", "json", "host", "base", "platform"},
    "plugin": {"status", "api", "json", "host", "base", "platform"},
}
# The document classes' public headers do not drag in the engine's internals.
PUBLIC_HEADERS_WITHOUT = {"json": "json/engine/"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def main(root: pathlib.Path) -> int:
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp", ".inc", ".def"}:
                continue
            rel = path.relative_to(root).as_posix()
            for inc in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                top = inc.split("/", 1)[0]
                if "/" not in inc or top == folder:
                    pass
                elif top not in allowed:
                    faults.append(f"{rel}: includes {inc}, but {folder}/ may not use {top}/")
                hidden = PUBLIC_HEADERS_WITHOUT.get(folder)
                if (hidden and path.suffix == ".h" and path.parent == root / folder
                        and inc.startswith(hidden)):
                    faults.append(f"{rel}: a public header includes the internal {inc}")
    for f in faults:
        print(f)
    print(f"{len(faults)} layering faults" if faults else "layering: every include allowed")
    return 1 if faults else 0


def self_test() -> int:
    """The check itself: a base file that includes api/ and a public JSON header that
    includes the engine are both reported."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        t = pathlib.Path(tmp)
        (t / "base").mkdir()
        (t / "json").mkdir()
        (t / "base" / "a.cpp").write_text('#include "api/host_api.h"\n#include "base/a.h"\n')
        (t / "json" / "doc.h").write_text('#include "json/engine/node.h"\n')
        print("self-test, two faults expected:")
        if main(t) != 1:
            print("self-test: the faults were not found")
            return 1
    return 0


if __name__ == "__main__":
    if self_test():
        sys.exit(1)
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))

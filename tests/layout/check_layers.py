#!/usr/bin/env python3
"""Fails when a product folder includes a folder above it, or a folder beside the product
includes what it may not.

Reads every #include "..." of the product's folders and of devhost/, bench/ and fuzz/, and
checks the included file's folder against the tables below. A file belongs to the deepest
folder of the tables that holds it, and so does an included file: json/engine/ is a layer of
its own below json/. The development host uses the product's public headers as any program
does, so not the engine; the benchmarks and fuzzers exist to measure and fuzz the engine, so
they may. tests/ and examples/ may use anything and are not read.
"""
import pathlib
import re
import sys

# folder -> the folders its files may include (its own is always allowed).
ALLOWED = {
    "platform": set(),
    "base": {"platform"},
    "json/engine": {"base", "platform"},
    "json": {"json/engine", "base", "platform"},
    "host": {"base", "platform"},
    "api": {"host", "base", "platform"},
    "author": {"api", "json", "host", "base", "platform"},
    "later": {"author", "api", "json", "host", "base", "platform"},
    "store": {"author", "api", "json", "host", "base", "platform"},
    "status": {"api", "json", "host", "base", "platform"},
    "plugin": {"author", "api", "json", "host", "base", "platform"},
    "kestrune": {"plugin", "status", "author", "api", "json", "host", "base", "platform"},
}
PRODUCT = set(ALLOWED)
# The folders beside the product that are read, and what each may include.
SIDE = {
    "devhost": PRODUCT - {"json/engine"},
    "bench": PRODUCT | {"devhost"},
    "fuzz": PRODUCT | {"devhost"},
}
RULES = {**ALLOWED, **SIDE}
# Folders that are not read but that no read folder may include.
UNREAD = {"tests", "examples", "tools"}
# The document classes' public headers do not drag in the engine's internals.
PUBLIC_HEADERS_WITHOUT = {"json": "json/engine/"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(rel: str) -> str | None:
    """The deepest folder of the table that holds the file rel (a path from the root)."""
    parts = rel.split("/")[:-1]
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if folder in RULES or folder in UNREAD:
            return folder
    return None


def faults_in(root: pathlib.Path) -> list[str]:
    faults = []
    for folder, allowed in RULES.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".h", ".cpp", ".inc", ".def"}:
                continue
            rel = path.relative_to(root).as_posix()
            if layer_of(rel) != folder:
                continue  # read as a file of its deeper folder
            for inc in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                used = layer_of(inc) if "/" in inc else folder
                if used is not None and used != folder and used not in allowed:
                    faults.append(f"{rel}: includes {inc}, but {folder}/ may not use {used}/")
                hidden = PUBLIC_HEADERS_WITHOUT.get(folder)
                if (hidden and path.suffix == ".h" and path.parent == root / folder
                        and inc.startswith(hidden)):
                    faults.append(f"{rel}: a public header includes the internal {inc}")
    return faults


def main(root: pathlib.Path) -> int:
    faults = faults_in(root)
    for f in faults:
        print(f)
    print(f"{len(faults)} layering faults" if faults else "layering: every include allowed")
    return 1 if faults else 0


def self_test() -> int:
    """The check itself, on a tree with one fault of each kind and allowed includes beside
    them: exactly the faults planted are reported."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        t = pathlib.Path(tmp)
        files = {
            "base/a.cpp": '#include "api/host_api.h"\n#include "base/a.h"\n',
            "json/doc.h": '#include "json/engine/node.h"\n#include "base/text.h"\n',
            "json/doc.cpp": '#include "json/engine/node.h"\n',
            "json/engine/node.h": '#include "json/doc.h"\n#include "json/engine/text.h"\n',
            "plugin/p.cpp": '#include "json/engine/json_heap.h"\n#include "json/doc.h"\n',
            "devhost/d.cpp": '#include "json/engine/node.h"\n#include "plugin/p.h"\n',
            "bench/b.cpp": '#include "json/engine/node.h"\n#include "tests/t.h"\n',
            "fuzz/f.cpp": '#include "devhost/d.h"\n#include "bench/b.h"\n',
        }
        for rel, text in files.items():
            (t / rel).parent.mkdir(parents=True, exist_ok=True)
            (t / rel).write_text(text)
        expected = [
            "base/a.cpp: includes api/host_api.h, but base/ may not use api/",
            "json/engine/node.h: includes json/doc.h, but json/engine/ may not use json/",
            "json/doc.h: a public header includes the internal json/engine/node.h",
            "plugin/p.cpp: includes json/engine/json_heap.h, but plugin/ may not use json/engine/",
            "devhost/d.cpp: includes json/engine/node.h, but devhost/ may not use json/engine/",
            "bench/b.cpp: includes tests/t.h, but bench/ may not use tests/",
            "fuzz/f.cpp: includes bench/b.h, but fuzz/ may not use bench/",
        ]
        found = faults_in(t)
        if sorted(found) != sorted(expected):
            print("self-test: expected exactly")
            for f in expected:
                print(f"  {f}")
            print("but found")
            for f in found:
                print(f"  {f}")
            return 1
        print(f"self-test: the {len(expected)} planted faults, and nothing else, were found")
    return 0


if __name__ == "__main__":
    if self_test():
        sys.exit(1)
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")))

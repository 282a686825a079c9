#!/usr/bin/env python3
"""The project's rule for GBK texts in the source: a narrow string literal that holds anything
beyond ASCII is written inside KS_GBK(...) (base/gbk_literal.h), which the compiler turns into
code page 936 bytes. Plain narrow literals stay ASCII, so no execution character set is needed.

  tools/gbk_literals.py --check [ROOT]     list every narrow literal beyond ASCII outside
                                           KS_GBK; exit 1 when there is one
  tools/gbk_literals.py --fix FILE...      wrap such literals in KS_GBK (a `char NAME[] =`
                                           declaration becomes `constexpr auto& NAME =`)

Comments, u8/u/U/L literals, #include lines and static_assert messages are left alone. The
linker's export lists are made by the build (cmake/KestruneExports.cmake), not kept here.
"""
import pathlib
import re
import sys

FOLDERS = ["platform", "base", "json", "host", "api", "author", "status", "plugin", "kestrune", "devhost", "tests",
           "bench", "fuzz", "examples", "tools"]
SUFFIXES = {".h", ".cpp", ".inc", ".def", ".in"}
SKIP = {"base/gbk_literal.h"}
# Calls whose string arguments must stay plain literals.
PLAIN_CONTEXTS = {"static_assert", "asm", "__asm__", "_Pragma", "__attribute__", "extern",
                  "KS_GBK", "KS_EXPORT_NAME", "__has_include",
                  "U8"}  # U8: a test macro that makes a UTF-8 literal of its text

INCLUDE_LINE = '#include "base/gbk_literal.h"'
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


class Literal:
    def __init__(self, start, end, prefix, narrow, ascii_only):
        self.start, self.end = start, end
        self.prefix, self.narrow, self.ascii_only = prefix, narrow, ascii_only


def scan(text):
    """Yields tokens: ('lit', Literal) for string literals, ('ident', start, end, name),
    ('punct', pos, ch). Comments and preprocessor #include lines are skipped."""
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if line_start and c == "#":
            m = re.match(r"#\s*include\b[^\n]*", text[i:])
            if m:
                i += m.end()
                continue
        line_start = False
        m = IDENT.match(text, i)
        if m:
            word = m.group(0)
            j = m.end()
            if j < n and text[j] in "\"'" and word in ("u8", "u", "U", "L", "R", "u8R", "uR",
                                                         "UR", "LR"):
                i, lit = read_literal(text, i, j, word)
                yield ("lit", lit)
                continue
            yield ("ident", m.start(), m.end(), word)
            i = j
            continue
        if c in "\"'":
            i, lit = read_literal(text, i, i, "")
            yield ("lit", lit)
            continue
        if c.isdigit():
            m = re.match(r"[0-9][0-9A-Za-z_.']*", text[i:])
            i += m.end()
            continue
        yield ("punct", i, c)
        i += 1


def read_literal(text, start, quote_at, prefix):
    n = len(text)
    q = text[quote_at]
    if "R" in prefix and q == '"':
        m = re.match(r'"([^(\s]*)\(', text[quote_at:])
        delim = ")" + m.group(1) + '"'
        j = text.find(delim, quote_at + m.end())
        end = n if j < 0 else j + len(delim)
    else:
        j = quote_at + 1
        while j < n and text[j] != q:
            if text[j] == "\\":
                j += 1
            if j < n and text[j] == "\n":
                break
            j += 1
        end = j + 1
    # a user-defined suffix belongs to the literal
    m = IDENT.match(text, end)
    if m and q == '"':
        end = m.end()
    body = text[quote_at:end]
    narrow = prefix in ("", "R")
    return end, Literal(start, end, prefix, narrow and q == '"', all(ord(ch) < 128 for ch in body))


def runs(text, escaped=False):
    """Runs of adjacent narrow string literals with a non-ASCII character, with the token
    before the run and the name of the call it stands in. With escaped, also runs that spell
    whole GBK characters as \\x escapes (the product's texts, where KS_GBK is the rule)."""
    tokens = list(scan(text))
    calls = []  # stack of the identifier before each open parenthesis
    out = []
    k = 0
    while k < len(tokens):
        t = tokens[k]
        if t[0] == "punct":
            if t[2] == "(":
                prev = tokens[k - 1] if k else None
                calls.append(prev[3] if prev and prev[0] == "ident" else "")
            elif t[2] == ")" and calls:
                calls.pop()
            k += 1
            continue
        if t[0] != "lit" or not t[1].narrow:
            k += 1
            continue
        j = k
        while j + 1 < len(tokens) and tokens[j + 1][0] == "lit" and tokens[j + 1][1].narrow:
            j += 1
        group = [tokens[m][1] for m in range(k, j + 1)]
        spelled = escaped and all(g.ascii_only for g in group) and all(
            (d := decode_escapes(text[g.start:g.end])) is not None for g in group) and any(
            HEX_HIGH.search(text[g.start:g.end]) for g in group)
        if spelled or not all(g.ascii_only for g in group):
            context = calls[-1] if calls else ""
            prev = tokens[k - 1] if k else None
            out.append((group[0].start, group[-1].end, context, prev, k, tokens))
        k = j + 1
    return out


def is_plain_context(context, prev):
    if context in PLAIN_CONTEXTS:
        return True
    return prev is not None and prev[0] == "ident" and prev[3] in ("extern", "asm")


# The product's folders, where a GBK text spelled as escapes counts as outside KS_GBK too
# (tests may spell bytes on purpose).
PRODUCT = ("base/", "json/", "host/", "api/", "status/", "plugin/", "kestrune/", "devhost/", "examples/")


class Unreadable(Exception):
    """A source file that cannot be read, or is not UTF-8: the message says which and why."""


def read_source(path, rel):
    try:
        data = path.read_bytes()
    except OSError as e:
        raise Unreadable(f"{rel}: cannot be read: {e.strerror or e}") from None
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        raise Unreadable(
            f"{rel}:{line}: not UTF-8 (byte 0x{data[e.start]:02X} at offset {e.start}): sources "
            "are UTF-8 with GBK texts in KS_GBK; a file that must hold raw GBK bytes (a linker's "
            "export list) belongs in SKIP of tools/gbk_literals.py") from None


def check_file(path, rel):
    text = read_source(path, rel)
    faults = []
    for start, end, context, prev, _, _ in runs(text, rel.startswith(PRODUCT)):
        if context == "KS_GBK" or is_plain_context(context, prev):
            continue
        line = text.count("\n", 0, start) + 1
        faults.append(f"{rel}:{line}: a GBK text outside KS_GBK: {text[start:end][:60]}")
    return faults


DECL = re.compile(r"((?:(?:static|inline|constexpr|const)\s+)*)(?:const\s+)?char\s+"
                  r"([A-Za-z_][A-Za-z0-9_]*)\s*\[\s*\]\s*=\s*$")


HEX_HIGH = re.compile(r"\\x[89A-Fa-f][0-9A-Fa-f]")
HEX_RUN = re.compile(r"(?:\\x[0-9A-Fa-f]{2})+")


def decode_escapes(body):
    """The literal with each run of \\xHH escapes written as its GBK characters, or None
    when a run is not whole GBK characters (or a hex digit follows, which the escape would
    swallow once written as a character)."""
    out, pos = [], 0
    for m in HEX_RUN.finditer(body):
        raw = bytes(int(m.group(0)[i + 2:i + 4], 16) for i in range(0, len(m.group(0)), 4))
        if max(raw) < 0x80:
            continue
        try:
            chars = raw.decode("gbk")
        except UnicodeDecodeError:
            return None
        if chars.encode("gbk") != raw or any(ord(c) < 0x80 for c in chars):
            return None
        out.append(body[pos:m.start()] + chars)
        pos = m.end()
    out.append(body[pos:])
    return "".join(out)


def leading_includes_end(text):
    """The offset after the last #include of the file's leading block (before any code)."""
    at, pos, depth = 0, 0, 0
    for line in text.splitlines(keepends=True):
        s = line.strip()
        if re.match(r"#\s*if", s):
            depth += 1
        elif re.match(r"#\s*endif", s):
            depth -= 1
        elif s.startswith("#include") and depth == 0:
            at = pos + len(line)
        elif s and not s.startswith(("#", "//", "/*", "*")):
            break
        pos += len(line)
    return at


def fix_file(path):
    text = read_source(path, path.as_posix())
    edits = []
    rel = path.as_posix()
    for start, end, context, prev, _, _ in runs(text, rel.startswith(PRODUCT)):
        if context == "KS_GBK" or is_plain_context(context, prev):
            continue
        body = text[start:end]
        readable = decode_escapes(body) if HEX_HIGH.search(body) else body
        if readable is None:
            line = text.count("\n", 0, start) + 1
            print(f"{path}:{line}: left alone, escapes that are not GBK characters")
            continue
        # the declaration the text initializes, if any, back to the last ; { or }
        decl_start = max(text.rfind(c, 0, start) for c in ";{}") + 1
        head = text[decl_start:start]
        m = DECL.search(head)
        if m:
            keep = " ".join(w for w in m.group(1).split() if w in ("static", "inline"))
            decl = (keep + " " if keep else "") + f"constexpr auto& {m.group(2)} ="
            gap = head[len(head.rstrip()):]  # keep the line break before the text
            edits.append((decl_start + m.start(), start, decl + (gap if gap else " ")))
        if readable != body:
            # bytes written as escapes: as the characters they are
            edits.append((start, end, "KS_GBK(" + readable + ")"))
        else:
            edits.append((start, start, "KS_GBK("))
            edits.append((end, end, ")"))
    if not edits:
        return False
    for a, b, s in sorted(edits, key=lambda e: (e[0], e[1]), reverse=True):
        text = text[:a] + s + text[b:]
    if INCLUDE_LINE not in text and path.suffix not in (".inc", ".def"):
        at = leading_includes_end(text)
        text = text[:at] + INCLUDE_LINE + "\n" + text[at:]
    path.write_text(text, encoding="utf-8")
    return True


def files(root):
    for folder in FOLDERS:
        for p in sorted((root / folder).rglob("*")):
            rel = p.relative_to(root).as_posix()
            if p.is_file() and p.suffix in SUFFIXES and rel not in SKIP and "/build" not in rel:
                yield p, rel


def main(argv):
    if len(argv) >= 1 and argv[0] == "--fix":
        changed = []
        for f in argv[1:]:
            try:
                if fix_file(pathlib.Path(f)):
                    changed.append(f)
            except Unreadable as e:
                print(f"error: {e}", file=sys.stderr)
                return 1
        # An included table gets the header through the files that include it.
        for f in changed:
            if pathlib.Path(f).suffix in (".inc", ".def"):
                for p, rel in files(pathlib.Path(".")):
                    try:
                        t = read_source(p, rel)
                    except Unreadable:
                        continue
                    if f'#include "{pathlib.Path(f).as_posix()}"' in t and INCLUDE_LINE not in t:
                        at = leading_includes_end(t)
                        p.write_text(t[:at] + INCLUDE_LINE + "\n" + t[at:], encoding="utf-8")
        print(f"{len(changed)} files changed")
        return 0
    if len(argv) >= 1 and argv[0] == "--check":
        root = pathlib.Path(argv[1] if len(argv) > 1 else ".")
        faults = []
        unreadable = []
        for p, rel in files(root):
            try:
                faults += check_file(p, rel)
            except Unreadable as e:
                unreadable.append(str(e))
        for f in faults:
            print(f)
        for u in unreadable:
            print(f"error: {u}")
        if unreadable:
            print(f"{len(unreadable)} files could not be checked")
            return 1
        print(f"{len(faults)} GBK texts outside KS_GBK" if faults else
              "gbk literals: every GBK text is inside KS_GBK")
        return 1 if faults else 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

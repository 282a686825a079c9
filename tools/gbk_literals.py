#!/usr/bin/env python3
"""Kestrune's GBK literal rule: a narrow string or character literal holds ASCII only. Text
outside ASCII is written as \\x escapes of its GBK (code page 936) bytes, and the text itself
stands in a comment on the same line, so the bytes are the same whatever execution character
set the compiler uses, and a reader still sees the words.

  gbk_literals.py --fix FILE...   rewrite the narrow literals of each FILE into that form
  gbk_literals.py --check [ROOT]  report every literal that breaks the rule; exit 1 on any
  gbk_literals.py --escape BODY   print BODY, the inside of a literal, in the rule's form
                                  (for build settings that become literals)

--fix turns every narrow literal (no u8, u, U or L prefix, and not joined to one, directly
or by a macro of the same file such as #define U8(s) u8"" s) that holds a character outside
ASCII, written as itself or as a \\u escape, into \\x escapes of the character's GBK bytes. A
raw string becomes an ordinary literal (one per line of it). Where an escape is followed by
a hexadecimal digit the literal is split into two adjacent ones ("\\xB0\\xA1" "1"), since
the digit would otherwise continue the escape. The original text goes into a trailing
// comment of the line (an existing trailing comment is kept after it); on a line of a
#define continued with backslashes the comment goes before the #define instead. A line that
is only a list of such literals is split into one literal per line. The rows of
api/host_functions.def name the host functions by identifiers; --fix gives each row the
name's GBK bytes as a literal second argument. Running --fix again changes nothing.

--check looks at *.cpp, *.h, *.inc and *.def files under ROOT (the repository by default;
build folders, .git and plugin/Kestrune.def, whose export name is raw GBK bytes, are left
out) and reports:
  - a narrow literal holding a character outside ASCII;
  - a literal of \\x escapes that spell GBK text other than what the comment beside it says
    (a literal without such a comment, or one whose bytes are no GBK text, is not judged);
  - a row of api/host_functions.def whose GBK literal is missing or is not its name.
"""

import argparse
import os
import re
import sys

HEX_DIGITS = set("0123456789abcdefABCDEF")
SOURCE_SUFFIXES = (".cpp", ".h", ".inc", ".def")
SKIPPED_DIRS = {".git", "build", "node_modules"}
# Relative to ROOT, with '/'.
SKIPPED_FILES = {"plugin/Kestrune.def"}
# X-macro files whose rows name a host function by an identifier: the macro of their rows.
NAME_ROWS = {"host_functions.def": "KS_HOST_FN"}

NARROW_PREFIXES = {"", "R"}
ALL_PREFIXES = {"", "R", "u8", "u", "U", "L", "u8R", "uR", "UR", "LR"}
SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "0": 0, "a": 7, "b": 8, "f": 12, "v": 11,
                  "\\": 92, "'": 39, '"': 34, "?": 63}


def gbk_bytes(ch):
    """GBK bytes of one character (code page 936 as Windows has it)."""
    if ch == "\u20ac":
        return b"\x80"
    return ch.encode("gbk")


def gbk_text(data):
    """The text GBK bytes spell, or None when they are no GBK text: ASCII, 80 (the euro sign)
    and pairs of a lead byte 81-FE and a trail byte 40-7E or 80-FE that Python's codec knows
    (it leaves out the user-defined areas, which no text of ours uses)."""
    out, i = [], 0
    while i < len(data):
        b = data[i]
        if b < 0x80:
            out.append(chr(b))
            i += 1
        elif b == 0x80:
            out.append("\u20ac")
            i += 1
        else:
            try:
                out.append(data[i:i + 2].decode("gbk"))
            except UnicodeDecodeError:
                return None
            if len(data[i:i + 2]) < 2:
                return None
            i += 2
    return "".join(out)


def non_ascii(text):
    return "".join(c for c in text if ord(c) > 0x7F)


# ---- the scanner -----------------------------------------------------------------------


class Literal:
    """One string or character literal of a source text."""

    def __init__(self, start, end, prefix, quote, body_start, body_end, raw):
        self.start = start  # the prefix's first character
        self.end = end  # after the closing quote (and a raw string's delimiter)
        self.prefix = prefix
        self.quote = quote
        self.body_start = body_start
        self.body_end = body_end
        self.raw = raw
        self.directive = None  # (first line start, continued) of an enclosing directive
        self.widened = False  # joined to a u8, u, U or L literal, so of that kind

    @property
    def narrow(self):
        return self.prefix in NARROW_PREFIXES and not self.widened


class Comment:
    def __init__(self, start, end):
        self.start = start
        self.end = end


def scan(text):
    """Literals and comments of a C++ source text, in order."""
    literals, comments = [], []
    i, n = 0, len(text)
    line_start = True  # only blanks since the last newline
    directive = None  # (start of its first line, continued) while in a preprocessor line
    directive_lines = []

    while i < n:
        c = text[i]
        if c == "\n":
            if directive is not None and not _continued(text, i):
                directive = None
            line_start = True
            i += 1
            continue
        if c in " \t\r\f\v":
            i += 1
            continue
        if c == "\\" and i + 1 < n and text[i + 1] == "\n":
            i += 2
            continue
        if line_start and c == "#":
            first = text.rfind("\n", 0, i) + 1
            directive = [first, False]
            directive_lines.append(directive)
        line_start = False
        if text.startswith("//", i):
            j = i
            while True:
                j = text.find("\n", j)
                if j < 0:
                    j = n
                    break
                if not _continued(text, j):
                    break
                j += 1
            comments.append(Comment(i, j))
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            comments.append(Comment(i, j))
            i = j
            continue
        if c.isdigit() or (c == "." and i + 1 < n and text[i + 1].isdigit()):
            i = _pp_number_end(text, i)
            continue
        if c.isalpha() or c == "_" or ord(c) > 0x7F:
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_" or ord(text[j]) > 0x7F):
                j += 1
            word = text[i:j]
            if word in ALL_PREFIXES and j < n and text[j] in "\"'" and word != "":
                if word.endswith("R") and text[j] == "'":
                    i = j
                    continue
                lit = _literal(text, i, j, word)
                if lit is not None:
                    lit.directive = directive
                    literals.append(lit)
                    i = lit.end
                    continue
            i = j
            continue
        if c in "\"'":
            lit = _literal(text, i, i, "")
            if lit is not None:
                lit.directive = directive
                literals.append(lit)
                i = lit.end
                continue
        i += 1
    # A directive is continued when its first line ends with a backslash.
    for d in directive_lines:
        eol = text.find("\n", d[0])
        d[1] = eol >= 0 and _continued(text, eol)
    _mark_widened(text, literals)
    return literals, comments


# A macro body that joins its parameter {p} to a prefixed literal.
WIDENING_BODY = (r"(?:u8|u|U|L)R?\"[^\"\n]*\"\s*{p}\b"
                 r"|\b{p}\s*(?:u8|u|U|L)R?\"|(?:u8|u|U|L)\s*##\s*{p}\b")


def _mark_widened(text, literals):
    """Marks the narrow literals the compiler joins to a prefixed one: literals adjacent to
    one, and literals handed to a macro of this file that joins its argument to one
    (#define U8(s) utf8(u8"" s))."""
    for unit in string_units(text, literals):
        if any(lit.prefix not in NARROW_PREFIXES for lit in unit):
            for lit in unit:
                lit.widened = True
    macros = []
    for m in re.finditer(r"^[ \t]*#[ \t]*define[ \t]+(\w+)\(([^)]*)\)(.*)$", text, re.M):
        name, params, body = m.group(1), [p.strip() for p in m.group(2).split(",")], m.group(3)
        if any(re.search(WIDENING_BODY.format(p=re.escape(p)), body) for p in params if p):
            macros.append(name)
    if not macros:
        return
    call = re.compile(r"\b(?:%s)\s*\(\s*$" % "|".join(macros))
    for lit in literals:
        if call.search(text, max(0, lit.start - 200), lit.start):
            lit.widened = True


def string_units(text, literals):
    """The string literals grouped into the strings the compiler joins: adjacent literals
    with only blanks or comments between them."""
    units = []
    for lit in literals:
        if lit.quote != '"':
            continue
        between = text[units[-1][-1].end:lit.start] if units else None
        if between is not None and re.fullmatch(r"(\s|//[^\n]*|/\*.*?\*/)*", between, re.S):
            units[-1].append(lit)
        else:
            units.append([lit])
    return units


def _continued(text, newline):
    """Whether the line ending at the newline at index `newline` ends with a backslash."""
    j = newline - 1
    if j >= 0 and text[j] == "\r":
        j -= 1
    return j >= 0 and text[j] == "\\"


def _pp_number_end(text, i):
    n = len(text)
    j = i + 1
    while j < n:
        c = text[j]
        if c in "eEpP" and j + 1 < n and text[j + 1] in "+-":
            j += 2
        elif c.isalnum() or c in "_.":
            j += 1
        elif c == "'" and j + 1 < n and (text[j + 1].isalnum() or text[j + 1] == "_"):
            j += 2  # a digit separator
        else:
            break
    return j


def _literal(text, start, quote_at, prefix):
    n = len(text)
    quote = text[quote_at]
    if prefix.endswith("R"):
        open_paren = text.find("(", quote_at + 1)
        if open_paren < 0:
            return None
        delim = text[quote_at + 1:open_paren]
        close = text.find(")" + delim + '"', open_paren + 1)
        if close < 0:
            return None
        return Literal(start, close + len(delim) + 2, prefix, quote, open_paren + 1, close, True)
    j = quote_at + 1
    while j < n and text[j] != quote and text[j] != "\n":
        j += 2 if text[j] == "\\" else 1
    if j >= n or text[j] != quote:
        return None
    return Literal(start, j + 1, prefix, quote, quote_at + 1, j, False)


# ---- literal bodies --------------------------------------------------------------------


def body_items(body):
    """The parts of an ordinary literal's body: ("esc", source, byte or None) for an escape
    that gives one byte (None for an escape that is not one), ("ucn", source, code point) for
    a \\u or \\U escape, ("char", c, None) for a character written as itself."""
    items, i, n = [], 0, len(body)
    while i < n:
        c = body[i]
        if c != "\\" or i + 1 >= n:
            items.append(("char", c, None))
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            j = i + 2
            while j < n and body[j] in HEX_DIGITS:
                j += 1
            digits = body[i + 2:j]
            items.append(("esc", body[i:j], int(digits, 16) & 0xFF if digits else None))
            i = j
        elif e in "01234567":
            j = i + 1
            while j < n and j < i + 4 and body[j] in "01234567":
                j += 1
            items.append(("esc", body[i:j], int(body[i + 1:j], 8) & 0xFF))
            i = j
        elif e in "uU":
            size = 4 if e == "u" else 8
            digits = body[i + 2:i + 2 + size]
            if len(digits) == size and all(d in HEX_DIGITS for d in digits):
                items.append(("ucn", body[i:i + 2 + size], int(digits, 16)))
                i += 2 + size
            else:
                items.append(("esc", body[i:i + 2], None))
                i += 2
        else:
            items.append(("esc", body[i:i + 2], SIMPLE_ESCAPES.get(e)))
            i += 2
    return items


def body_bytes(body):
    """The bytes of an ordinary literal's body as the compiler makes them with a GBK
    execution character set; None when an escape gives no single byte."""
    out = bytearray()
    for kind, src, value in body_items(body):
        if kind == "char":
            out += gbk_bytes(src) if ord(src) > 0x7F else src.encode("ascii")
        elif kind == "ucn":
            out += gbk_bytes(chr(value)) if value > 0x7F else bytes([value])
        elif value is None:
            return None
        else:
            out.append(value)
    return bytes(out)


def needs_fix(text, lit):
    if not lit.narrow:
        return False
    body = text[lit.body_start:lit.body_end]
    if lit.raw:
        return any(ord(c) > 0x7F for c in body)
    return any((kind == "char" and ord(src) > 0x7F) or (kind == "ucn" and value > 0x7F)
               for kind, src, value in body_items(body))


class Pieces:
    """Builds the body of an ordinary literal, splitting it where a hexadecimal digit would
    continue a \\x escape."""

    def __init__(self, quote):
        self.quote = quote
        self.out = []
        self.after_hex = False

    def escape_byte(self, b):
        self.out.append("\\x%02X" % b)
        self.after_hex = True

    def source(self, s):
        if self.after_hex and s[0] in HEX_DIGITS:
            if self.quote == "'":
                # A character literal cannot be split: the byte before goes as octal.
                last = self.out.pop()
                self.out.append("\\%03o" % int(last[2:], 16))
            else:
                self.out.append(self.quote + " " + self.quote)
        self.out.append(s)
        self.after_hex = s.startswith("\\x")

    def text(self):
        return "".join(self.out)


def fixed_body(body, quote):
    p = Pieces(quote)
    for kind, src, value in body_items(body):
        if kind == "char" and ord(src) > 0x7F:
            for b in gbk_bytes(src):
                p.escape_byte(b)
        elif kind == "ucn" and value > 0x7F:
            for b in gbk_bytes(chr(value)):
                p.escape_byte(b)
        else:
            p.source(src)
    return p.text()


def shown_text(body):
    """An ordinary literal's body as its comment shows it: as written, but with the text
    outside ASCII as characters (\\u escapes and \\x escapes that spell GBK characters)."""
    out, run = [], []  # run: (byte, source) of the escapes since the last other part

    def flush():
        i = 0
        while i < len(run):
            pair = bytes(b for b, _ in run[i:i + 2])
            if run[i][0] >= 0x81 and len(pair) == 2 and gbk_text(pair) is not None:
                out.append(gbk_text(pair))
                i += 2
            elif run[i][0] == 0x80:
                out.append("\u20ac")
                i += 1
            else:
                out.append(run[i][1])
                i += 1
        run.clear()

    for kind, src, value in body_items(body):
        if kind == "esc" and value is not None:
            run.append((value, src))
            continue
        flush()
        out.append(chr(value) if kind == "ucn" and value > 0x7F else src)
    flush()
    return "".join(out)


RAW_ESCAPES = {"\\": "\\\\", '"': '\\"', "\t": "\\t", "\r": "\\r"}


def fixed_raw_lines(body):
    """A raw string's body as the bodies of ordinary literals, one per line of it."""
    lines = body.split("\n")
    out = []
    for k, line in enumerate(lines):
        p = Pieces('"')
        for c in line:
            if ord(c) > 0x7F:
                for b in gbk_bytes(c):
                    p.escape_byte(b)
            elif c in RAW_ESCAPES:
                p.source(RAW_ESCAPES[c])
            elif ord(c) < 0x20 or c == "\x7f":
                p.escape_byte(ord(c))
            else:
                p.source(c)
        if k + 1 < len(lines):
            p.source("\\n")
        out.append(p.text())
    return out


# ---- --fix -----------------------------------------------------------------------------


def comment_text(texts):
    """The text for the comment: the literals' texts, quoted when a text could not stand
    bare (blanks at its ends, or a backslash at the end, which would continue the comment)."""
    joined = " ".join(texts)
    if any(t != t.strip() or t.endswith("\\") or not t for t in texts):
        joined = " ".join('"%s"' % t for t in texts)
    return joined


LIST_LINE = re.compile(r'^(\s*(?:/\*.*?\*/\s*)?)((?:"(?:[^"\\\n]|\\.)*"\s*,\s*)+)$')


def split_list_line(line):
    """A line that is only a list of literals (after an optional /* */ comment), as one
    literal per line aligned under the first; None for any other line."""
    m = LIST_LINE.match(line)
    if not m:
        return None
    items = re.findall(r'"(?:[^"\\\n]|\\.)*"\s*,', m.group(2))
    if len(items) < 2:
        return None
    lead = m.group(1)
    pad = " " * len(lead.expandtabs())
    return [(lead if k == 0 else pad) + item.rstrip() for k, item in enumerate(items)]


def fix_text(text, path=""):
    """The text with its narrow literals in the rule's form; (new text, problems)."""
    problems = []
    text = fix_name_rows(text, path)
    literals, comments = scan(text)
    edits = []  # (start, end, new text); a new text has as many lines as the old one
    line_texts = {}  # line number -> texts for its comment
    directive_texts = {}  # line number of a continued #define -> texts for before it
    escaped = {}  # line number -> texts of literals already in \\x form that spell GBK text
    for lit in literals:
        body = text[lit.body_start:lit.body_end]
        if lit.narrow and not lit.raw and not needs_fix(text, lit):
            data = body_bytes(body)
            spelled = gbk_text(data) if data is not None else None
            if spelled is not None and non_ascii(spelled):
                escaped.setdefault(line_of(text, lit.start), []).append(
                    (lit.start, shown_text(body)))
            continue
        if not needs_fix(text, lit):
            continue
        try:
            if lit.raw:
                originals = body.split("\n")
                new = "\n".join('"%s"' % b for b in fixed_raw_lines(body))
            else:
                originals = [shown_text(body)]
                new = lit.quote + fixed_body(body, lit.quote) + lit.quote
        except UnicodeEncodeError as e:
            problems.append("%s:%d: no GBK code for %r" % (path, line_of(text, lit.start),
                                                            e.object[e.start:e.end]))
            continue
        edits.append((lit.start, lit.end, new))
        first = line_of(text, lit.start)
        if lit.directive is not None and lit.directive[1]:
            at = line_of(text, lit.directive[0])
            directive_texts.setdefault(at, []).extend(o for o in originals if non_ascii(o))
            continue
        for k, original in enumerate(originals):
            if non_ascii(original):
                line_texts.setdefault(first + k, []).append((lit.start, original))
    if not edits:
        return text, problems
    # A line that gets a comment names the text of every literal on it.
    for number in line_texts:
        line_texts[number] = [t for _, t in sorted(line_texts[number] + escaped.get(number, []))]

    new_text = text
    for start, end, new in sorted(edits, reverse=True):
        new_text = new_text[:start] + new + new_text[end:]

    # Trailing // comments by line number: they stand at the ends of the same lines still.
    trailing = {}
    for c in comments:
        ls = text.rfind("\n", 0, c.start) + 1
        if text.startswith("//", c.start) and text[ls:c.start].strip():
            trailing[line_of(text, c.start)] = text[c.start:c.end]

    lines = new_text.split("\n")
    for number, texts in line_texts.items():
        k = number - 1
        line = lines[k]
        old = trailing.get(number)
        eol = "\r" if line.endswith("\r") else ""
        code = line[:len(line) - len(eol)]
        if old is not None and code.endswith(old):
            code = code[:len(code) - len(old)].rstrip()
            rest = old[2:].strip()
        else:
            rest = ""
            split = split_list_line(code)
            if split is not None and len(split) == len(texts):
                lines[k] = "\n".join("%s  // %s%s" % (s, comment_text([t]), eol)
                                     for s, t in zip(split, texts))
                continue
            code = code.rstrip()
        lines[k] = code + "  // " + comment_text(texts) + ("; " + rest if rest else "") + eol
    for number in sorted(directive_texts, reverse=True):
        k = number - 1
        indent = re.match(r"[ \t]*", lines[k]).group(0)
        lines.insert(k, indent + "// " + comment_text(directive_texts[number]))
    return "\n".join(lines), problems


def fix_name_rows(text, path):
    macro = NAME_ROWS.get(os.path.basename(path))
    if macro is None:
        return text
    row = re.compile(r"^(\s*" + macro + r"\(\s*)([^,()\s]+)(\s*,[ \t]*)(?=[^ \t\"])", re.M)

    def give_name(m):
        name = m.group(2)
        gbk = "".join("\\x%02X" % b for b in name.encode("gbk")) if non_ascii(name) else name
        return m.group(1) + name + m.group(3) + '"' + gbk + '", '

    return row.sub(give_name, text)


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


# ---- --check ---------------------------------------------------------------------------


def check_text(text, path):
    """Findings in one source text, as "path:line: message" lines."""
    findings = []
    literals, comments = scan(text)
    lines = text.split("\n")
    trailing = {}  # line number -> (comment, column) of the // comment that ends the line
    alone = {}  # line number -> comment, for lines that are only a // comment
    for c in comments:
        if not text.startswith("//", c.start):
            continue
        ls = text.rfind("\n", 0, c.start) + 1
        number = line_of(text, c.start)
        if text[ls:c.start].strip():
            trailing[number] = (text[c.start:c.end], c.start - ls)
        else:
            alone[number] = text[c.start:c.end]
    for lit in literals:
        if lit.narrow and needs_fix(text, lit):
            findings.append("%s:%d: narrow literal with text outside ASCII: %s"
                            % (path, line_of(text, lit.start),
                               text[lit.start:lit.end].split("\n")[0]))
    for unit in literal_units(text, literals):
        bodies = [text[lit.body_start:lit.body_end] for lit in unit]
        if any(lit.raw for lit in unit) or not any("\\x" in b for b in bodies):
            continue
        data = [body_bytes(b) for b in bodies]
        if None in data:
            continue
        spelled = gbk_text(b"".join(data))
        if spelled is None or not non_ascii(spelled):
            continue  # bytes rather than text, or ASCII only
        first, last = line_of(text, unit[0].start), line_of(text, unit[-1].end)
        said = []
        for k in range(first, last + 1):
            if k in trailing:
                said.append(trailing[k][0])
                column, below = trailing[k][1], k + 1
                while below in alone and indent_of(lines[below - 1]) == column:
                    said.append(alone[below])
                    below += 1
        d = unit[0].directive
        if d is not None and d[1]:
            k = line_of(text, d[0]) - 1
            while k in alone:
                said.append(alone[k])
                k -= 1
        said = " ".join(said)
        if non_ascii(said) and non_ascii(spelled) not in non_ascii(said):
            findings.append("%s:%d: the bytes spell %r, the comment says %s"
                            % (path, first, spelled, said.strip()))
    findings.extend(check_name_rows(text, path))
    return findings


def indent_of(line):
    return len(line) - len(line.lstrip())


def literal_units(text, literals):
    """The narrow strings the compiler joins from adjacent literals."""
    return [u for u in string_units(text, literals) if all(lit.narrow for lit in u)]


def check_name_rows(text, path):
    macro = NAME_ROWS.get(os.path.basename(path))
    if macro is None:
        return []
    findings = []
    row = re.compile(r"^\s*" + macro + r"\(\s*([^,()\s]+)\s*,\s*(\"(?:[^\"\\]|\\.)*\")?", re.M)
    for m in row.finditer(text):
        name, literal = m.group(1), m.group(2)
        line = line_of(text, m.start())
        if literal is None:
            findings.append("%s:%d: %s has no GBK literal of its name" % (path, line, name))
        elif body_bytes(literal[1:-1]) != name.encode("gbk"):
            findings.append("%s:%d: %s's literal %s is not its name in GBK"
                            % (path, line, name, literal))
    return findings


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIPPED_DIRS and not d.startswith("build"))
        for f in sorted(filenames):
            if not f.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(dirpath, f)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            if rel not in SKIPPED_FILES:
                yield full, rel


def read(path):
    with open(path, encoding="utf-8", newline="") as f:
        return f.read()


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    mode = ap.add_mutually_exclusive_group(required=True)
    mode.add_argument("--fix", nargs="+", metavar="FILE")
    mode.add_argument("--check", nargs="?", const="", metavar="ROOT")
    mode.add_argument("--escape", metavar="BODY")
    args = ap.parse_args(argv)

    if args.escape is not None:
        print(fixed_body(args.escape, '"'))
        return 0

    if args.fix:
        status = 0
        for path in args.fix:
            try:
                text = read(path)
            except UnicodeDecodeError:
                print("%s: not UTF-8, left as it is" % path, file=sys.stderr)
                continue
            new, problems = fix_text(text, path)
            for p in problems:
                print(p, file=sys.stderr)
                status = 1
            if new != text:
                with open(path, "w", encoding="utf-8", newline="") as f:
                    f.write(new)
        return status

    root = args.check or os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    findings = []
    for full, rel in source_files(root):
        try:
            text = read(full)
        except UnicodeDecodeError:
            findings.append("%s: not UTF-8" % rel)
            continue
        findings.extend(check_text(text, rel))
    for f in findings:
        print(f)
    if findings:
        print("%d finding(s); tools/gbk_literals.py --fix FILE... rewrites the literals"
              % len(findings), file=sys.stderr)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Sets the Chinese texts of the string and caption tables in full-width quotes.

A Chinese text quotes a path or a name as the rest of its sentence does: “%ls”, not
"%ls". This rewrites every Chinese text of the tables (the last text of each entry of
src/platform/caption_table_data.cpp and src/platform/string_table_data.cpp) that
quotes with ASCII double quotes: each pair becomes “ and ”, and a half-width space
beside them goes (Chinese sets none beside full-width punctuation). A value written as
an assignment ("En=\"0\"") keeps its ASCII quotes. Then it formats the files it changed
with clang-format.

Usage: scripts/fullwidth_quotes.py            rewrite the tables
       scripts/fullwidth_quotes.py --check    list the texts it would change; fails if any

Running it twice changes nothing the second time; tests/platform/string_table_test.cpp
fails on a Chinese text that quotes with ASCII quotes.
"""

import os
import re
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TABLES = ["src/platform/caption_table_data.cpp", "src/platform/string_table_data.cpp"]

OPEN, CLOSE = "\u201c", "\u201d"

# A C++ token that matters here: a u"..." literal, a comment, a brace or a comma.
TOKEN = re.compile(r'u"(?:[^"\\\n]|\\.)*"|//[^\n]*|/\*.*?\*/|[{},]', re.S)
# One unit of a literal's text: an escape sequence or one character.
UNIT = re.compile(r"\\(?:u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]+|[0-7]{1,3}|.)|.", re.S)


def chinese_forms(text):
    """Yields the last item of each table entry (a brace group of items, the innermost)
    when it is text: a list of its literals' spans."""
    stack = []  # per open brace: its items, each a list of literal spans; None once it holds a group
    for m in TOKEN.finditer(text):
        t = m.group(0)
        if t == "{":
            if stack:
                stack[-1] = None
            stack.append([[]])
        elif t == "}":
            items = stack.pop() if stack else None
            if items and items[-1]:
                yield items[-1]
        elif t == "," and stack and stack[-1] is not None:
            stack[-1].append([])
        elif t.startswith('u"') and stack and stack[-1] is not None:
            stack[-1][-1].append((m.start() + 2, m.end() - 1))


def convert(units):
    """The units of one text with its quoted runs set in full-width quotes, or None when
    nothing changes. Raises ValueError when its quotes do not pair."""
    quotes = []
    i = 0
    while i < len(units):
        if units[i] == '\\"':
            if i > 0 and units[i - 1] == "=":
                # A value written as an assignment: skip to its closing quote.
                j = i + 1
                while j < len(units) and units[j] != '\\"':
                    j += 1
                i = j + 1
                continue
            quotes.append(i)
        i += 1
    if not quotes:
        return None
    if len(quotes) % 2:
        raise ValueError("an odd number of quotes")
    out = list(units)
    for k, at in enumerate(quotes):
        out[at] = OPEN if k % 2 == 0 else CLOSE
    # No half-width space beside a full-width quote.
    keep = [True] * len(out)
    for at, mark in enumerate(out):
        if mark == OPEN:
            j = at - 1
            while j >= 0 and out[j] == " ":
                keep[j] = False
                j -= 1
        elif mark == CLOSE:
            j = at + 1
            while j < len(out) and out[j] == " ":
                keep[j] = False
                j += 1
    return [u if k else None for u, k in zip(out, keep)]


def rewrite(path, check):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    edits = []  # (start, end, new literal text)
    problems = []
    for spans in chinese_forms(text):
        pieces = [UNIT.findall(text[s:e]) for s, e in spans]
        flat = [u for p in pieces for u in p]
        whole = "".join(flat)
        try:
            result = convert(flat)
        except ValueError as e:
            problems.append(f"{os.path.relpath(path, ROOT)}:{text.count(chr(10), 0, spans[0][0]) + 1}: {e}: {whole}")
            continue
        if result is None:
            continue
        line = text.count("\n", 0, spans[0][0]) + 1
        if check:
            problems.append(f"{os.path.relpath(path, ROOT)}:{line}: {whole}")
            continue
        at = 0
        for (s, e), p in zip(spans, pieces):
            new = "".join(u for u in result[at : at + len(p)] if u is not None)
            at += len(p)
            if new or len(spans) == 1:
                edits.append((s, e, new))
            else:
                # A literal left empty goes, with the space before it.
                s -= 2
                while text[s - 1].isspace():
                    s -= 1
                edits.append((s, e + 1, ""))
    if check or not edits:
        return problems, False
    for s, e, new in sorted(edits, reverse=True):
        text = text[:s] + new + text[e:]
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return problems, True


def main():
    check = "--check" in sys.argv[1:]
    problems = []
    changed = []
    for rel in TABLES:
        found, wrote = rewrite(os.path.join(ROOT, rel), check)
        problems += found
        if wrote:
            changed.append(rel)
    if changed:
        fmt = os.environ.get("CLANG_FORMAT", "clang-format")
        subprocess.run([fmt, "-i"] + changed, cwd=ROOT, check=True)
        print("set in full-width quotes: " + ", ".join(changed))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        if check:
            print("These Chinese texts quote with ASCII quotes (run scripts/fullwidth_quotes.py).", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

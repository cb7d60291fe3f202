#!/usr/bin/env python3
"""Lists the functions in game/ and engine/ longer than the limit (80 lines).

A plain brace-matching scan of the C++ sources: comments, string and character literals and
preprocessor lines are blanked first, then every brace at namespace or class scope whose header
ends like a parameter list (or a constructor's initializer list) opens a function; lambdas and
blocks inside it count towards it. A function's length runs from the first line of its
signature to its closing brace.

    tools/long_functions.py [--limit N] [--allow FILE] [ROOT]

Prints one line per long function, `path:line: name (N lines)`, and exits 1 when any is found.
With --allow, the functions the file lists (`path name`, one a line, `#` comments) are still
printed but pass; a listed one that is no longer long fails, so the list only ever shrinks.
"""

import argparse
import os
import re
import sys

SOURCE_DIRS = ("game", "engine")
SUFFIXES = (".cpp", ".cc", ".h", ".hpp")

QUALIFIERS = re.compile(
    r"\)\s*(?:const\b|volatile\b|noexcept\b(?:\s*\([^()]*\))?|override\b|final\b|mutable\b"
    r"|&&|&|->[^;{}]*|\s)*$"
)
INIT_LIST = re.compile(r"\)\s*(?:noexcept\s*)?:\s*[\w:]")
SCOPE = re.compile(r"^(?:inline\s+)?(?:namespace|class|struct|union|enum|extern)\b")
CONTROL = re.compile(r"^(?:if|for|while|switch|catch|do|else|return)\b")


def blank(text):
    """Replaces comments, literals and preprocessor lines by spaces, keeping the newlines."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
            continue
        if c in " \t":
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            close = ")" + raw.group(1) + '"'
            end = text.find(close, i + raw.end())
            end = n if end < 0 else end + len(close)
            out.append('"' + re.sub(r"[^\n]", " ", text[i + 1:end - 1]) + '"')
            i = end
            continue
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            # A string or character literal (a ' after a digit is a digit separator).
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * (min(j, n) - i - 1) + (c if j < n else ""))
            i = j + 1
            continue
        out.append(c)
        i += 1
    return "".join(out)


def strip_template(header):
    """Drops a leading `template <...>` clause."""
    m = re.match(r"\s*template\s*<", header)
    if not m:
        return header
    depth, i = 1, m.end()
    while i < len(header) and depth:
        depth += {"<": 1, ">": -1}.get(header[i], 0)
        i += 1
    return strip_template(header[i:])


def function_name(header):
    """The qualified name before the parameter list."""
    depth = 0
    for i, c in enumerate(header):
        if c == "(" and depth == 0:
            m = re.search(r"([\w:~]+(?:\s*operator\s*[^\s(]+)?|operator\s*\(\s*\))\s*$", header[:i])
            if m:
                return m.group(1)
        if c in "<":
            depth += 1
        elif c in ">" and depth:
            depth -= 1
    return header.strip().split("(")[0][-60:]


def scan(path):
    """Yields (line, name, length) for every function in the file."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = blank(f.read())
    stack = []  # "scope", "func" or "other" per open brace
    header, header_start = [], None
    func_start = func_name = None
    line = 1
    for c in text:
        if c == "\n":
            line += 1
        in_func = "func" in stack
        if c == "{":
            if in_func:
                stack.append("other")
                continue
            h = strip_template("".join(header)).strip()
            if SCOPE.match(h) and not h.startswith("enum") or h.startswith("namespace"):
                stack.append("scope")
            elif h and not CONTROL.match(h) and "(" in h and (
                QUALIFIERS.search(h) or INIT_LIST.search(h)
            ) and not h.startswith("enum"):
                stack.append("func")
                func_start, func_name = header_start or line, function_name(h)
            else:
                stack.append("other")
                # An initializer inside a header (a constructor's `b_{x}`) stays in it.
                header.append("{")
                continue
            header, header_start = [], None
            continue
        if c == "}":
            kind = stack.pop() if stack else "scope"
            if kind == "func":
                yield func_start, func_name, line - func_start + 1
                header, header_start = [], None
            elif kind == "other" and not in_func:
                header.append("}")
            elif not in_func:
                header, header_start = [], None
            continue
        if in_func:
            continue
        if c == ";":
            if stack and stack[-1] == "other":
                header.append(c)
            else:
                header, header_start = [], None
            continue
        if not c.isspace() and header_start is None:
            header_start = line
        header.append(c)


def sources(root):
    for top in SOURCE_DIRS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(filenames):
                if name.endswith(SUFFIXES):
                    yield os.path.join(dirpath, name)


def read_allow(path):
    allowed = set()
    if not path:
        return allowed
    with open(path, encoding="utf-8") as f:
        for raw in f:
            entry = raw.split("#", 1)[0].split()
            if len(entry) == 2:
                allowed.add((entry[0], entry[1]))
    return allowed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--limit", type=int, default=80)
    parser.add_argument("--allow", help="functions that may still be long, `path name` a line")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    allowed = read_allow(args.allow)
    seen, failed = set(), False
    for path in sources(root):
        rel = os.path.relpath(path, root)
        for start, name, length in scan(path):
            if length <= args.limit:
                continue
            key = (rel, name)
            seen.add(key)
            note = " (allowed for now)" if key in allowed else ""
            failed |= key not in allowed
            print(f"{rel}:{start}: {name} ({length} lines){note}")
    for rel, name in sorted(allowed - seen):
        print(f"{rel}: {name} is no longer over {args.limit} lines: take it off the allow list")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

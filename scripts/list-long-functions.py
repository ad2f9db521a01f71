#!/usr/bin/env python3
"""Lists the C++ functions longer than a number of lines, longest first.

    scripts/list-long-functions.py                 functions over 120 lines in the tree's own
                                                   sources (tests, benchmarks and the fetched
                                                   dependencies left out)
    scripts/list-long-functions.py --over 80       another threshold
    scripts/list-long-functions.py store map/core  only these folders or files
    scripts/list-long-functions.py --count         only the counts over 120 and over 150
    scripts/list-long-functions.py --with-tests    tests and benchmarks too

Each line reads "length  file:line  name", the length counted from the line that names the
function to the line of its closing brace. A function's lambdas and local classes count as part
of it. The sources are scanned, not compiled: comments, string and character literals (raw strings
too) and preprocessor lines are blanked first, then every brace at namespace or class level that
follows a parameter list opens a function body; braces inside a constructor's initialiser list
stay with their member.
"""

import argparse
import os
import re
import signal
import subprocess
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx", ".h", ".hpp", ".hh", ".inl")
LEFT_OUT = ("tests/", "bench/", ".deps/", "build/", "cmake/pch/")
SCOPE_KEYWORDS = re.compile(r"\b(namespace|class|struct|union|extern)\b")
ENUM_KEYWORD = re.compile(r"\benum\b")
NAME_BEFORE_PARENTHESIS = re.compile(r"((?:[\w~]+\s*(?:<[^()]*>)?\s*::\s*)*(?:operator\s*(?:\(\)|[^\s(]+)|~?\w+))\s*$")


NON_CODE = re.compile(
    r"//[^\n]*"
    r"|/\*.*?\*/"
    r"|(?<!\w)(?:u8|u|U|L)?R\"(?P<delimiter>[^()\\\s]{0,16})\(.*?\)(?P=delimiter)\""
    r"|\"(?:\\.|[^\"\\\n])*\""
    r"|(?<!\w)'(?:\\.|[^'\\\n])*'"  # after a digit, a quote separates digits (1'000)
    r"|^[ \t]*#(?:\\\n|[^\n])*",
    re.M | re.S)
LEADING_MACRO = re.compile(r"\s*[A-Z][A-Z0-9_]*\s*\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)")


def blank_non_code(text):
    """Returns text with comments, literals and preprocessor lines replaced by spaces."""
    return NON_CODE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def skip_leading_macros(code, start, end):
    """Skips macro calls that end without a semicolon, e.g. Q_LOGGING_CATEGORY(...) or an X-list."""
    while True:
        match = LEADING_MACRO.match(code, start, end)
        if not match or not code[match.end():end].strip():
            return start
        start = match.end()


def function_name(head):
    """The name of the function a declaration head declares, or None when it declares none."""
    depth = 0
    for index, c in enumerate(head):
        if c == "<":
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
        elif c == "(" and depth == 0:
            match = NAME_BEFORE_PARENTHESIS.search(head[:index])
            if match and match.group(1) not in ("if", "for", "while", "switch", "return"):
                return re.sub(r"\s+", "", match.group(1))
            return None
    return None


def has_initialiser_list(head):
    """True when a ':' (not '::') follows the parameter list: a constructor's member list."""
    close = head.find(")")
    return close >= 0 and re.search(r"(?<!:):(?!:)", head[close:]) is not None


def scan(path, text):
    """Yields (line, length, name) of every function body in text."""
    code = blank_non_code(text)
    line_of = []
    line = 1
    for c in code:
        line_of.append(line)
        if c == "\n":
            line += 1
    # Each open brace: "scope" (namespace or class body), "function" or "other".
    stack = []
    head_start = 0
    function = None  # (line, name, depth) of the body being read
    for index, c in enumerate(code):
        if c not in "{};":
            continue
        inside_function = function is not None
        if c == ";" and not inside_function and (not stack or stack[-1] == "scope"):
            head_start = index + 1
        elif c == "{":
            kind = "other"
            if not inside_function and (not stack or stack[-1] == "scope"):
                head_start = skip_leading_macros(code, head_start, index)
                head = code[head_start:index]
                flat = " ".join(head.split())
                before = flat.rstrip()
                name = function_name(flat)
                if name and "=" not in flat.split("(")[0].replace("operator=", ""):
                    if has_initialiser_list(flat) and re.search(r"[\w>]$", before):
                        kind = "member"  # a member's brace initialiser, e.g. `: size_{n}`
                    else:
                        kind = "function"
                        start = head_start + len(head) - len(head.lstrip())
                        name_at = code.find(name.split("::")[0].split("<")[0], start)
                        function = (line_of[max(name_at, start)], name, len(stack))
                elif SCOPE_KEYWORDS.search(flat) and not ENUM_KEYWORD.search(flat) and "=" not in flat:
                    kind = "scope"
            stack.append(kind)
            if kind == "scope":
                head_start = index + 1
        elif c == "}":
            if not stack:
                continue
            kind = stack.pop()
            if kind == "member":
                continue
            if function is not None and len(stack) == function[2]:
                start_line, name, _ = function
                yield start_line, line_of[index] - start_line + 1, name
                function = None
            if function is None and (not stack or stack[-1] == "scope"):
                head_start = index + 1


def tree_sources(root, selected, with_tests):
    listed = subprocess.run(["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True, text=True).stdout.split("\n")
    for path in sorted(listed):
        if not path.endswith(SOURCE_SUFFIXES):
            continue
        if not with_tests and path.startswith(LEFT_OUT):
            continue
        if path.startswith((".deps/", "build/")):
            continue
        if selected and not any(path == s or path.startswith(s.rstrip("/") + "/") for s in selected):
            continue
        if os.path.isfile(os.path.join(root, path)):
            yield path


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="*", help="folders or files of the tree (default: all)")
    parser.add_argument("--over", type=int, default=120, help="list functions longer than this")
    parser.add_argument("--count", action="store_true", help="print only the counts over 120 and 150")
    parser.add_argument("--with-tests", action="store_true", help="include tests/ and bench/")
    arguments = parser.parse_args()
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    functions = []
    for path in tree_sources(root, arguments.paths, arguments.with_tests):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for line, length, name in scan(path, text):
            functions.append((length, path, line, name))
    functions.sort(key=lambda f: (-f[0], f[1], f[2]))
    if arguments.count:
        print("over 120: %d" % sum(1 for f in functions if f[0] > 120))
        print("over 150: %d" % sum(1 for f in functions if f[0] > 150))
        return 0
    for length, path, line, name in functions:
        if length > arguments.over:
            print("%5d  %s:%d  %s" % (length, path, line, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Lists the C++ functions longer than a limit (default 80 lines, from the line that starts the
signature to the closing brace), found by their braces: a block at namespace or class level
whose head ends in a parameter list (with qualifiers, a trailing return type or a constructor's
initialisers) is a function; lambdas and blocks inside it count as its lines.

    function_lengths.py [--limit N] [--skip FOLDER]... [--allow FILE:NAME]... ROOT

Walks ROOT's sources, leaving out hidden folders, build folders (those holding a
CMakeCache.txt) and the named top-level folders. Exit status 1 when a function that --allow
does not name is longer than the limit. --self-test checks the rule on a table of cases.
"""
import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".cpp", ".cc", ".h", ".hpp", ".c")
NAME = re.compile(r"((?:[A-Za-z_][A-Za-z0-9_:]*::)?operator\s*(?:\(\)|[^\s(]+)|[A-Za-z_][A-Za-z0-9_:~]*)\s*\($")
INIT = "<initialiser>"  # a brace initialiser in a constructor's initialiser list


def strip(text):
    """The text with comments, string and character literals blanked (newlines kept)."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + re.sub(r"[^\n]", " ", text[i + 1:j]) + c)
            i = j + 1
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            j = i
            while True:  # a preprocessor line, with its continuations
                k = text.find("\n", j)
                k = n if k < 0 else k
                if k > 0 and text[k - 1] == "\\" and k < n:
                    j = k + 1
                    continue
                break
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
        else:
            out.append(c)
            i += 1
    return "".join(out)


def function_name(head):
    """The function's name when head (the text before a '{') ends a function signature."""
    head = head.strip()
    if not head or head.endswith("=") or head.endswith(","):
        return None
    # Drop a constructor's initialiser list: from a lone ':' after the closing parenthesis.
    depth, cut = 0, None
    for k, ch in enumerate(head):
        if ch == "(":
            depth += 1
        elif ch == ")":
            depth -= 1
        elif ch == ":" and depth == 0 and k > 0 and head[k - 1] != ":" and (k + 1 >= len(head) or head[k + 1] != ":"):
            if ")" in head[:k]:
                cut = k
                break
    if cut is not None:
        initialisers = head[cut + 1:].strip()
        if initialisers and not initialisers.endswith((")", "}")):
            return INIT  # this brace opens a member's initialiser, the body comes after it
        head = head[:cut].rstrip()
    head = re.sub(r"\s*->\s*[^()]*$", "", head)  # trailing return type
    head = re.sub(r"(\s+(const|noexcept|override|final|volatile|&|&&|mutable))+\s*$", "", head)
    head = re.sub(r"\s*noexcept\s*\([^()]*\)\s*$", "", head)
    if not head.endswith(")"):
        return None
    depth = 0
    for k in range(len(head) - 1, -1, -1):
        if head[k] == ")":
            depth += 1
        elif head[k] == "(":
            depth -= 1
            if depth == 0:
                m = NAME.search(head[:k + 1])
                if not m or re.search(r"\b(return|sizeof|decltype|alignof)\s*\($", head[:k + 1]):
                    return None
                return m.group(1)
    return None


def functions(path):
    """(name, first line, line count) of every function defined in the file."""
    return functions_in(open(path, encoding="utf-8", errors="replace").read())


def functions_in(source):
    """(name, first line, line count) of every function defined in source."""
    text = strip(source)
    found, stack, head_start = [], [], 0
    lines_at = [0]
    for k, ch in enumerate(text):
        if ch == "\n":
            lines_at.append(k + 1)
    def line_of(offset):
        lo, hi = 0, len(lines_at)
        while lo + 1 < hi:
            mid = (lo + hi) // 2
            if lines_at[mid] <= offset:
                lo = mid
            else:
                hi = mid
        return lo + 1
    for k, ch in enumerate(text):
        if ch == "{":
            inside_function = any(kind == "function" for kind, _, _ in stack)
            in_initialiser = bool(stack) and stack[-1][0] == "init"
            name = None if inside_function else function_name(text[head_start:k])
            if in_initialiser or name == INIT:
                stack.append(("init", None, 0))  # the head goes on after the initialiser
                continue
            if name:
                first = text[head_start:k]
                offset = head_start + len(first) - len(first.lstrip())
                stack.append(("function", name, line_of(offset)))
            else:
                stack.append(("block", None, 0))
            head_start = k + 1
        elif ch == "}":
            if stack:
                kind, name, first = stack.pop()
                if kind == "init":
                    continue
                if kind == "function":
                    found.append((name, first, line_of(k) - first + 1))
            head_start = k + 1
        elif ch == ";":
            head_start = k + 1
    return found


def sources(root, skip):
    """The source files under root, as paths relative to it, in a stable order."""
    for folder, subfolders, names in os.walk(root):
        relative = os.path.relpath(folder, root)
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith(".") and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))
            and not (relative == "." and d in skip))
        for name in sorted(names):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.normpath(os.path.join(relative, name))


SELF_TEST = [
    # (source, the functions expected: name, first line, lines)
    ("int F(int a) {\n  return a;\n}\n", [("F", 1, 3)]),
    ("namespace {\nstruct S {\n  int x;\n  int Get() const { return x; }\n};\n}\n", [("Get", 4, 1)]),
    ("A::A(int v)\n    : v_(v), w_{2} {\n}\n", [("A::A", 1, 3)]),
    ("auto F() -> int {\n  auto g = [](int x) {\n    return x;\n  };\n  if (g(1)) {\n  }\n  return 0;\n}\n",
     [("F", 1, 8)]),
    ("// void Fake() {\nconst char* k = \"}{\";\nvoid G()\n{\n  char c = '{';\n}\n", [("G", 3, 4)]),
    ("const int kTable[] = {1, 2};\nenum class E { A, B };\n", []),
    ("template <typename T>\nvoid H(T t) noexcept {\n  t();\n}\n", [("H", 1, 4)]),
    ("bool operator==(const A& a, const A& b) {\n  return a.v == b.v;\n}\n", [("operator==", 1, 3)]),
]


def self_test():
    failures = 0
    for source, expected in SELF_TEST:
        got = functions_in(source)
        if got != expected:
            print(f"rule wrong on {source!r}: got {got}, expected {expected}")
            failures += 1
    print("function lengths: the rule holds on every case" if not failures else f"{failures} case(s) wrong")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--limit", type=int, default=80)
    parser.add_argument("--skip", action="append", default=[], help="a top-level folder left out (repeatable)")
    parser.add_argument("--allow", action="append", default=[], help="FILE:NAME of a function left as it is (repeatable)")
    parser.add_argument("--self-test", action="store_true", help="checks the rule itself on a table of cases")
    parser.add_argument("root", nargs="?")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.root is None:
        parser.error("ROOT is needed")
    over = 0
    for path in sources(args.root, set(args.skip)):
        for function, first, count in functions(os.path.join(args.root, path)):
            if count <= args.limit:
                continue
            allowed = f"{path}:{function}" in args.allow
            print(f"{path}:{first}: {function}: {count} lines{' (allowed for now)' if allowed else ''}")
            over += 0 if allowed else 1
    if over:
        print(f"{over} function(s) over {args.limit} lines: split them")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())

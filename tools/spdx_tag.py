#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""The licence line at the top of every source file of the project.

    spdx_tag.py [--check] [ROOT]

Every tracked source file (C++, headers, CMake, shell, python, .def, .cmd, .rc and the .in files
CMake fills in; any file that starts with "#!") carries `SPDX-License-Identifier:
LGPL-2.1-or-later` in its language's comment form on its first line, or on its second behind a
"#!" line. Without --check, the line is added where it is missing (a file's line endings are
kept); with --check, the files that lack it are listed and the exit status is 1.
"""
import os
import subprocess
import sys

TAG = "SPDX-License-Identifier: LGPL-2.1-or-later"
# The comment that starts the line, by the file name's ending (longest ending first).
COMMENTS = [
    (".txt.in", ""),  # a text the build fills in; the line is taken out of what it writes
    (".rc.in", "// "),
    (".sh.in", "# "),
    ("CMakeLists.txt", "# "),
    (".cpp", "// "), (".cc", "// "), (".c", "// "), (".hpp", "// "), (".h", "// "), (".rc", "// "),
    (".sh", "# "), (".py", "# "), (".cmake", "# "),
    (".def", "; "),
    (".cmd", "@rem "), (".bat", "@rem "),
]
# Data that happens to look like a script: fuzz inputs, test files.
DATA_FOLDERS = ("tests/fuzz/", "tests/tools/data/")


def Git(root, *arguments):
    return subprocess.run(["git", "-C", root, *arguments], check=True, capture_output=True).stdout.decode("utf-8")


def TrackedFiles(root):
    # git's list when ROOT is a work tree's top (a folder inside one is not the project).
    try:
        if os.path.realpath(Git(root, "rev-parse", "--show-toplevel").strip()) == os.path.realpath(root):
            return sorted(name for name in Git(root, "ls-files", "-z").split("\0") if name)
    except (OSError, subprocess.CalledProcessError):
        pass
    found = []
    for here, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not (d.startswith(".git") or d.startswith("build") or d == "out")]
        found += [os.path.relpath(os.path.join(here, n), root).replace(os.sep, "/") for n in names]
    return sorted(found)


def CommentFor(path, first_line):
    for ending, comment in COMMENTS:
        if path.endswith(ending):
            return comment
    if first_line.startswith(b"#!") and not any(path.startswith(d) for d in DATA_FOLDERS):
        return "# "
    return None


def TagLine(lines):
    """The index the line belongs at: behind a "#!" line, else the first."""
    return 1 if lines and lines[0].startswith(b"#!") else 0


def Tagged(lines, comment):
    index = TagLine(lines)
    if index >= len(lines):
        return False
    text = lines[index].rstrip(b"\r\n").decode("utf-8", "replace")
    return text == comment + TAG or (comment == "@rem " and text == "rem " + TAG)


def Tag(path, lines, comment):
    ending = b"\r\n" if lines and lines[0].endswith(b"\r\n") else b"\n"
    lines.insert(TagLine(lines), (comment + TAG).encode() + ending)
    with open(path, "wb") as out:
        out.writelines(lines)


def main(argv):
    check = "--check" in argv
    rest = [a for a in argv[1:] if a != "--check"]
    root = rest[0] if rest else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    missing = []
    for name in TrackedFiles(root):
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            continue
        with open(path, "rb") as source:
            lines = source.readlines()
        comment = CommentFor(name, lines[0] if lines else b"")
        if comment is None or Tagged(lines, comment):
            continue
        missing.append(name)
        if not check:
            Tag(path, lines, comment)
    for name in missing:
        print(("no licence line: " if check else "tagged: ") + name)
    return 1 if check and missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

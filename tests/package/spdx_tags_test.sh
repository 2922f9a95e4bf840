#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The licence line: every tracked source file of the tree carries it (spdx_tags), and the rule
# that judges it, on a table of small files (--self-test): which files need it, where it goes,
# and that tagging a file puts it there without changing the rest.
# Usage: spdx_tags_test.sh ROOT | --self-test TOOL
set -euo pipefail
if [ "${1:-}" != "--self-test" ]; then
    exec python3 "$1/tools/spdx_tag.py" --check "$1"
fi
tool="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tag='SPDX-License-Identifier: LGPL-2.1-or-later'
# file  content (printf format)  listed by --check?
cases=(
    "a.cpp|// $tag\nint a;\n|no"
    "b.h|#pragma once\n|yes"
    "c.h|int c;\n// $tag\n|yes"
    "s.sh|#!/bin/sh\n# $tag\necho s\n|no"
    "u.sh|#!/bin/sh\necho u\n# $tag\n|yes"
    "run|#!/usr/bin/env bash\necho run\n|yes"
    "x.cmd|@rem $tag\r\n@echo off\r\n|no"
    "y.cmd|@echo off\r\n|yes"
    "e.def|LIBRARY e.dll\nEXPORTS\n|yes"
    "f.def|; $tag\nLIBRARY f.dll\n|no"
    "CMakeLists.txt|# $tag\nproject(x)\n|no"
    "sub/CMakeLists.txt|project(y)\n|yes"
    "notes.txt|plain notes\n|no"
    "README.txt.in|$tag\ntext\n|no"
    "version.rc.in|#include <winver.h>\n|yes"
    "env.sh.in|export A=1\n|yes"
    "tests/fuzz/x/corpus/seed|#!not a script\n|no"
    "empty.py||yes"
)
expected=""
for entry in "${cases[@]}"; do
    IFS='|' read -r file content listed <<<"$entry"
    mkdir -p "$work/tree/$(dirname "$file")"
    printf "$content" >"$work/tree/$file"
    [ "$listed" = yes ] && expected="$expected"$'\n'"no licence line: $file"
done
expected="$(printf '%s\n' "$expected" | sed '/^$/d' | LC_ALL=C sort)"
status=0
found="$(python3 "$tool" --check "$work/tree" | LC_ALL=C sort)" || status=$?
fail=0
[ "$found" = "$expected" ] || { echo "listed:"; echo "$found"; echo "expected:"; echo "$expected"; fail=1; }
[ "$status" -eq 1 ] || { echo "--check gave $status with files missing the line, not 1"; fail=1; }

# Tagging: then nothing is missing, a "#!" line stays first, CRLF files stay CRLF.
python3 "$tool" "$work/tree" >/dev/null
python3 "$tool" --check "$work/tree" || { echo "files still listed after tagging"; fail=1; }
[ "$(head -n 2 "$work/tree/run")" = "#!/usr/bin/env bash"$'\n'"# $tag" ] || { echo "run: $(head -n 2 "$work/tree/run")"; fail=1; }
[ "$(head -c 50 "$work/tree/y.cmd" | od -c | head -n 3 | grep -c '\\r')" -ge 1 ] || { echo "y.cmd lost its CRLF"; fail=1; }
[ "$(sed -n 2p "$work/tree/b.h")" = "#pragma once" ] || { echo "b.h: the rest changed"; fail=1; }
[ "$(head -n 1 "$work/tree/e.def")" = "; $tag" ] || { echo "e.def: $(head -n 1 "$work/tree/e.def")"; fail=1; }
exit "$fail"

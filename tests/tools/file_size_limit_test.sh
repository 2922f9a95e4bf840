#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# rmhost under a limit on the size of the files it writes (ulimit -f, signal ignored as a shell
# or service may have it): the run fails with exit 1, says how far it got and why, and leaves
# neither the output nor its temporary file.
# Usage: file_size_limit_test.sh WINE_RUN RMHOST.EXE INPUT.rm CODECS_DIR WORK_DIR
set -u
run="$1" rmhost="$2" input="$3" codecs="$4" work="$5"
windows() { printf 'Z:%s' "$1" | tr / '\\'; }
rm -rf "$work" && mkdir -p "$work" || exit 1
err=$( (trap '' XFSZ; ulimit -f 100; "$run" "$rmhost" decode "$(windows "$input")" --codecs "$(windows "$codecs")" \
        --video "$(windows "$work/out.y4m")" --quiet) 2>&1 >/dev/null)
status=$?
fail() { echo "file_size_limit_test: $*" >&2; echo "$err" >&2; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
case "$err" in
    *"cannot write "*"out.y4m after 102400 bytes: "*"(error "*"); the volume is full or limits the size of a file"*) ;;
    *) fail "no message naming the limit" ;;
esac
leftover=$(ls -A "$work")
[ -z "$leftover" ] || fail "left behind: $leftover"
echo "file_size_limit_test: $err"

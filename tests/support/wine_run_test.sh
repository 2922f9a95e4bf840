#!/bin/sh
# SPDX-License-Identifier: LGPL-2.1-or-later
# Checks which ends of a Windows program the emulator wrapper runs once more: only a test
# executable that passed and then died of SIGSEGV, and only once. A stand-in `wine` on PATH
# plays the program's runs from a script of statuses and outputs.
# Usage: wine_run_test.sh WINE_RUN_SH
set -u
wrapper="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/wine" <<'STANDIN'
#!/bin/sh
# Run N of the script: line N holds "STATUS OUTPUT", \n between the output's lines.
n=$(( $(cat "$PLAY/runs") + 1 ))
echo "$n" >"$PLAY/runs"
line=$(sed -n "${n}p" "$PLAY/script")
status=${line%% *}
echo "run $n"
printf '%b\n' "${line#* }"
exit "$status"
STANDIN
chmod +x "$work/bin/wine"
PATH="$work/bin:$PATH"
PLAY="$work"
export PATH PLAY

failures=0
# check NAME ARGS EXPECTED_STATUS EXPECTED_RUNS SCRIPT_LINES...
check() {
    name=$1 args=$2 want_status=$3 want_runs=$4
    shift 4
    echo 0 >"$work/runs"
    printf '%s\n' "$@" >"$work/script"
    # shellcheck disable=SC2086
    "$wrapper" $args >"$work/out" 2>"$work/err"
    status=$?
    runs=$(cat "$work/runs")
    if [ "$status" -ne "$want_status" ] || [ "$runs" -ne "$want_runs" ]; then
        echo "FAIL $name: status $status (want $want_status), runs $runs (want $want_runs)"
        failures=$((failures + 1))
    elif [ "$(grep -c '^run ' "$work/out")" -ne "$runs" ]; then
        echo "FAIL $name: the output of every run should be kept"
        failures=$((failures + 1))
    fi
}

passed='[  PASSED  ] 1 test.'
failed='[  PASSED  ] 0 tests.\n[  FAILED  ] 1 test, listed below:'
t='t.exe --gtest_filter=A.B'
check "pass" "$t" 0 1 "0 $passed"
check "crash after the pass, then a pass" "$t" 0 2 "139 $passed" "0 $passed"
check "crash after the pass, twice" "$t" 139 2 "139 $passed" "139 $passed"
check "crash after the pass, then a failure" "$t" 1 2 "139 $passed" "1 $failed"
check "crash after a failure" "$t" 139 1 "139 $failed"
check "crash before the summary" "$t" 139 1 "139 [ RUN      ] A.B"
check "failure after the pass line" "$t" 1 1 "1 $passed"
check "abort after the pass" "$t" 134 1 "134 $passed"
check "not a test executable" "rmhost.exe list" 139 1 "139 $passed"
grep -q 'running it again' "$work/err" && { echo "FAIL: a program that is no test was announced as rerun"; failures=$((failures + 1)); }
check "the rerun is announced" "$t" 0 2 "139 $passed" "0 $passed"
grep -q 'running it again' "$work/err" || { echo "FAIL: the rerun was not announced"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "all cases passed"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the libFuzzer targets (Linux i386, clang, ASan + UBSan) and runs each for a bounded time
# on top of its committed corpus (tests/fuzz/<target>/corpus), all targets side by side. A crash,
# a sanitizer report, a failed check or a fast-path mismatch fails the script; the input that
# did it is left in the log folder.
#   RMVB_FUZZ_SECONDS  time per target (default 60)
#   RMVB_FUZZ_TARGETS  targets to run (default: every tests/fuzz/fuzz_*.cpp)
#   RMVB_FUZZ_DIR      build folder (default build-fuzz); logs and new inputs go below it
#   RMVB_FUZZ_LOGS     log folder (default <build>/fuzzlogs)
# A target's own flags (an input length limit, say) come from tests/fuzz/<target>/options.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_FUZZ_DIR:-$root/build-fuzz}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
seconds="${RMVB_FUZZ_SECONDS:-60}"
logs="${RMVB_FUZZ_LOGS:-$build/fuzzlogs}"
if [ -n "${RMVB_FUZZ_TARGETS:-}" ]; then
    read -r -a targets <<<"$RMVB_FUZZ_TARGETS"
else
    targets=()
    for source in "$root"/tests/fuzz/fuzz_*.cpp; do
        name="$(basename "$source" .cpp)"
        targets+=("${name#fuzz_}")
    done
fi

bash "$root/tools/linux32_setup.sh"
rmvb_configure fuzz "$build"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

rmvb_sanitizer_env
mkdir -p "$logs"
pids=()
for target in "${targets[@]}"; do
    seeds="$root/tests/fuzz/$target/corpus"
    work="$build/fuzzwork/$target"
    mkdir -p "$work" "$seeds"
    # A target's own libFuzzer flags, one per line in tests/fuzz/<target>/options ('#' starts a comment).
    read -r -a options <<<"$(sed 's/#.*//' "$root/tests/fuzz/$target/options" 2>/dev/null | tr '\n' ' ')"
    # New inputs go to the work folder; the committed seeds are read, never changed.
    "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
        -print_final_stats=1 "${options[@]}" -artifact_prefix="$logs/$target-" "$work" "$seeds" >"$logs/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
    target="${targets[$i]}"
    if wait "${pids[$i]}"; then status=ok; passed=$((passed + 1)); else status=FAILED; failed=1; fi
    runs="$(grep -a 'stat::number_of_executed_units:' "$logs/$target.log" | grep -o '[0-9]*$' || echo '?')"
    rate="$(grep -a 'stat::average_exec_per_sec:' "$logs/$target.log" | grep -o '[0-9]*$' || echo '?')"
    classes="$(grep -ac '^BAD-INPUT-CLASS' "$logs/$target.log" || true)"
    echo "fuzz $target: $status, $runs executions, $rate exec/s, $classes bad-input classes tried"
    grep -a '^BAD-INPUT-CLASS' "$logs/$target.log" | sort -u | sed 's/^BAD-INPUT-CLASS /    /'
    if [ "$status" = FAILED ]; then
        echo "---- last lines of $logs/$target.log"
        grep -v '^#[0-9]' "$logs/$target.log" | tail -40
    fi
done
echo "fuzz: $passed passed, $(( ${#targets[@]} - passed )) failed"
exit "$failed"

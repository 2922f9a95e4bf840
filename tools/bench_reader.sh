#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The RealMedia reader's speed and memory, measured through `rmhost decode` (no outputs: every
# packet through the plug-in and the sample codecs) under Wine:
#  - the sample file at 15,000 and 30,000 pictures (linear in length, memory flat), against
#    `ffmpeg -i F.rm -c copy -f null -` on the same file in the same run (ffmpeg is optional:
#    without it the ratio is skipped with a message);
#  - crafted files whose frames are declared huge and never complete, and one frame as large as
#    a file can deliver (tests/fuzz/reader/make_crafted.py --full): time and peak memory.
# Each time is the best of RMVB_BENCH_RUNS runs (default 3) on a file already read once.
# Usage: tools/bench_reader.sh   (RMVB_BUILD_DIR picks the 32-bit build folder)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
runs="${RMVB_BENCH_RUNS:-3}"
work="$build/bench-reader"

bash "$root/tools/setup.sh" libstb-dev time bc
rmvb_configure mingw "$build"
cmake --build "$build" --target rmhost rmwrite rmvbdec sample_rv40 sample_cook -j"$(nproc)" >/dev/null
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"

rmvb_sample_codecs "$build" "$work/codecs"

# best_of CMD...: runs CMD $runs times; sets best (seconds) and rss (peak KB of the last run).
best_of() {
    best=""
    local i start end t
    for ((i = 0; i < runs; i++)); do
        start=$(date +%s.%N)
        # rmhost exits with 2 for the damaged crafted files.
        /usr/bin/time -f "%M" -o "$work/rss" "$@" >/dev/null 2>&1 || true
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    rss=$(tail -1 "$work/rss")
}
decode() { best_of wine "$build/bin/rmhost.exe" decode "$(win "$1")" --codecs "$(win "$work/codecs")" --quiet; }

echo "== rmhost decode (no outputs) on the sample file, best of $runs"
printf '%-10s %12s %10s %14s %12s\n' pictures "file bytes" seconds "us / picture" "peak RSS KB"
for frames in 15000 30000; do
    file="$work/sample_$frames.rm"
    [ -f "$file" ] || wine "$build/bin/rmwrite.exe" "$(win "$file")" --frames "$frames" >/dev/null
    cat "$file" >/dev/null
    decode "$file"
    printf '%-10s %12s %10.3f %14.1f %12s\n' "$frames" "$(stat -c %s "$file")" "$best" \
        "$(echo "$best * 1000000 / $frames" | bc -l)" "$rss"
    eval "rmhost_$frames=$best"
done

if command -v ffmpeg >/dev/null 2>&1; then
    file="$work/sample_30000.rm"
    best_of ffmpeg -nostdin -v quiet -i "$file" -c copy -f null -
    printf 'ffmpeg -c copy -f null on 30000 pictures: %.3f s; rmhost / ffmpeg = %.2f (target at most 1.0)\n' \
        "$best" "$(echo "$rmhost_30000 / $best" | bc -l)"
else
    echo "ffmpeg is not installed: the ratio to ffmpeg's demuxer is skipped (apt-get install ffmpeg)"
fi

echo "== crafted files: frames declared huge that never complete, and one frame as large as a file can carry"
python3 "$root/tests/fuzz/reader/make_crafted.py" "$work/crafted" --full
printf '%-24s %12s %10s %12s\n' file "file bytes" seconds "peak RSS KB"
for file in "$work"/crafted/*.rm; do
    decode "$file"
    printf '%-24s %12s %10.3f %12s\n' "$(basename "$file")" "$(stat -c %s "$file")" "$best" "$rss"
done
decode "$work/sample_15000.rm"
echo "(a clean file for comparison: sample_15000.rm peaks at $rss KB)"

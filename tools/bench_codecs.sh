#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The cost of a real decode: a 120 s 640x480 RealVideo 2.0 + AC-3 file written by ffmpeg, and a
# 60 s 1280x720 RealVideo 4.0 file with B pictures and 8 slices written by rvenc, each
#  - `rmhost decode` (no outputs: both streams through the plug-in and the open codec
#    libraries in build/codecs/, under Wine, the Windows process start included) against
#    `ffmpeg -threads 1 -i F -f null -` (native) on the same file, in interleaved rounds;
#  - the plug-in's own share: the same video frames through the plug-in and straight to the
#    codec library, in one process (bench/real_files/plugin_share_bench).
# Prints medians with their spread. RMVB_BENCH_ROUNDS sets the rounds (default 5).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
rounds="${RMVB_BENCH_ROUNDS:-5}"
work="$build/bench-codecs"

bash "$root/tools/setup.sh" bc
bash "$root/tools/build.sh" >/dev/null
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
mkdir -p "$work"

file="$work/rv20_ac3_120s.rm"
if [ ! -f "$file" ]; then
    echo "== writing $file with ffmpeg"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=25 \
        -f lavfi -i sine=frequency=440:sample_rate=48000 -t 120 -c:v rv20 -b:v 1000k -c:a ac3 -ac 2 "$file"
fi

seconds() {
    local start end
    start=$(date +%s.%N)
    # A decode that fails has no time worth comparing: the benchmark stops and says which.
    local status=0
    "$@" >/dev/null 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "bench_codecs: $1 ${2:-} exited with status $status; no figure for it" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

# rmhost against ffmpeg on FILE in interleaved rounds; LABEL names the file, TARGET the ratio,
# SHARE the plug-in's own share in per cent.
compare() {
    local file="$1" label="$2" target="$3" share="$4"
    : >"$work/rmhost.txt"
    : >"$work/ffmpeg.txt"
    for ((r = 0; r < rounds; ++r)); do
        seconds wine "$build/bin/rmhost.exe" decode "$(win "$file")" --codecs "$(win "$build/codecs")" --quiet >>"$work/rmhost.txt"
        seconds ffmpeg -nostdin -threads 1 -i "$file" -f null - >>"$work/ffmpeg.txt"
    done
    read -r rm_med rm_min rm_max < <(rmvb_median <"$work/rmhost.txt")
    read -r ff_med ff_min ff_max < <(rmvb_median <"$work/ffmpeg.txt")
    echo "== $label, $rounds interleaved rounds (seconds: median, min - max)"
    printf '  %-46s %8.3f  (%.3f - %.3f)\n' "rmhost decode, plug-in + open libraries (Wine)" "$rm_med" "$rm_min" "$rm_max"
    printf '  %-46s %8.3f  (%.3f - %.3f)\n' "ffmpeg -threads 1 -f null (native)" "$ff_med" "$ff_min" "$ff_max"
    printf '  ratio of the medians: %.2fx (target at most %s)\n' "$(echo "$rm_med / $ff_med" | bc -l)" "$target"
    echo "== the plug-in's own share (video frames, in one process)"
    wine "$build/bin/plugin_share_bench.exe" "$(win "$file")" "$(win "$build/codecs")" "$rounds" "$share"
}

compare "$file" "120 s 640x480 RV20 + AC-3" 1.5x 5

# The common shape of real files: RealVideo 4.0 at 1280x720 with B pictures and 8 slices, 60 s
# (rvenc's stream; its plug-in share target is 2 %).
rvfile="$work/rv40_720p_b_60s.rm"
if [ ! -f "$rvfile" ]; then
    echo "== writing $rvfile with rvenc (about ten minutes)"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1280x720:rate=25 -t 60 \
        -f yuv4mpegpipe -pix_fmt yuv420p "$work/rv40_720p.y4m"
    wine "$build/bin/rvenc.exe" "$(win "$work/rv40_720p.y4m")" "$(win "$rvfile.part")" --codec rv40 --quant 14 \
        --gop 125 --bframes 2 --slices 8 >/dev/null
    rm "$work/rv40_720p.y4m"
    mv "$rvfile.part" "$rvfile"
fi
compare "$rvfile" "60 s 1280x720 RV40, B pictures, 8 slices" 1.3x 2

#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Memory of real streams through the plug-in and the open codec libraries (bench/
# decoder_memory_bench, committed memory summed with VirtualQuery under Wine):
#  - a 176 KB RealVideo 1.0 file written by ffmpeg, and a copy whose declared size is patched to
#    20480x10240 (the decoder must refuse it at creation, holding next to nothing);
#  - a 1920x1080 RealVideo 2.0 stream written by ffmpeg;
#  - rmwrite's RealVideo 4.0 file, and a copy declared at 4096x4096 whose pictures stay at their
#    own size (the library opens libavcodec at the first picture's size).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
work="$build/bench-memory"

bash "$root/tools/build.sh" >/dev/null
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
mkdir -p "$work"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

rv10="$work/rv10_352x288.rm"
[ -f "$rv10" ] || ff -f lavfi -i testsrc=size=352x288:rate=25 -t 3 -c:v rv10 -b:v 350k "$rv10"
# The declared size: the VIDO header's width and height (16 bits each, big-endian, 8 bytes in).
huge="$work/rv10_declared_20480x10240.rm"
cp "$rv10" "$huge"
vido=$(LC_ALL=C grep -obUaP 'VIDORV10' "$huge" | head -1 | cut -d: -f1)
[ -n "$vido" ] || { echo "bench_memory: no video header in $rv10" >&2; exit 1; }
printf '\x50\x00\x28\x00' | dd of="$huge" bs=1 seek=$((vido + 8)) conv=notrunc status=none
rv40="$work/rv40_kind.rm"
[ -f "$rv40" ] || wine "$build/bin/rmwrite.exe" "$(win "$rv40")" --kind rv40 >/dev/null
rv40big="$work/rv40_declared_4096x4096.rm"
cp "$rv40" "$rv40big"
vido=$(LC_ALL=C grep -obUaP 'VIDORV40' "$rv40big" | head -1 | cut -d: -f1)
[ -n "$vido" ] || { echo "bench_memory: no video header in $rv40" >&2; exit 1; }
printf '\x10\x00\x10\x00' | dd of="$rv40big" bs=1 seek=$((vido + 8)) conv=notrunc status=none
hd="$work/rv20_1920x1080.rm"
[ -f "$hd" ] || ff -f lavfi -i testsrc=size=1920x1080:rate=25 -t 2 -c:v rv20 -b:v 4000k "$hd"

files=("$rv10" "$huge" "$hd" "$rv40" "$rv40big")
echo "== files: $(stat -c '%n %s bytes' "${files[@]}" | sed "s|$work/||" | paste -sd ';')"
windows=()
for f in "${files[@]}"; do windows+=("$(win "$f")"); done
wine "$build/bin/decoder_memory_bench.exe" "$(win "$build/codecs")" "${windows[@]}"

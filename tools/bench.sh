#!/usr/bin/env bash
# Builds and runs the rescaler benchmark twice: the 32-bit Windows build under Wine, and a native
# x86-64 build (bench/native) with libyuv's bilinear scaler as a peer. Prints both tables.
# Usage: tools/bench.sh [seconds per measurement]   (RMVB_BUILD_DIR picks the 32-bit build folder)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
native="$build/native-bench"
budget="${1:-0.25}"

# The Wine toolchain, and for the native build the host compiler and libyuv (libyuv-dev).
bash "$root/tools/setup.sh" g++ libyuv-dev

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target rescale_bench -j"$(nproc)" >/dev/null
cmake -S "$root/bench/native" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$(nproc)" >/dev/null

echo "== 32-bit Windows build under Wine =="
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
wine "$build/bin/rescale_bench.exe" "$budget" 2>/dev/null | tr -d '\r'
wine_session_stop
echo
echo "== native x86-64 build =="
"$native/rescale_bench" "$budget"
bash "$root/tools/bench_reader.sh"

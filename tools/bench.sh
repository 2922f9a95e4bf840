#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds and runs the rescaler benchmark: the 32-bit Windows build under Wine, and a native
# x86-64 build (bench/native) with libyuv's bilinear scaler as a peer. Both run pinned to one
# core, in alternating passes (32-bit, native, 32-bit, ...), so that a drift of the machine's
# speed falls on both alike. Prints each pass's tables, then for every case and method the
# ratio of the 32-bit median time to the native one (median over the passes, with their range).
# Usage: tools/bench.sh [rounds per pass, default 31] [passes, default 3]
#   RMVB_BUILD_DIR  the 32-bit build folder (default build/)
#   RMVB_BENCH_CPU  the core the runs are pinned to (default: the last one)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
native="$build/native-bench"
rounds="${1:-31}"
passes="${2:-3}"
cpu="${RMVB_BENCH_CPU:-$(($(nproc) - 1))}"

# The Wine toolchain, and for the native build the host compiler and libyuv (libyuv-dev).
bash "$root/tools/setup.sh" g++ libyuv-dev

rmvb_configure mingw "$build"
cmake --build "$build" --target rescale_bench -j"$(nproc)" >/dev/null
cmake -S "$root/bench/native" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j"$(nproc)" >/dev/null

# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
results="$build/bench-results"
rm -rf "$results"
mkdir -p "$results"
for pass in $(seq 1 "$passes"); do
    echo "== pass $pass: 32-bit Windows build under Wine, core $cpu =="
    taskset -c "$cpu" wine "$build/bin/rescale_bench.exe" "$rounds" 2>/dev/null | tr -d '\r' |
        tee "$results/wine-$pass.txt" | grep -v '^RESULT'
    echo
    echo "== pass $pass: native x86-64 build, core $cpu =="
    taskset -c "$cpu" "$native/rescale_bench" "$rounds" | tee "$results/native-$pass.txt" | grep -v '^RESULT'
    echo
done
wine_session_stop

echo "== 32-bit under Wine / native, per case and method: the ratio of the median times, and of the"
echo "   median times in clock-chain units (the same chain timed in every round of both builds, which"
echo "   takes out a difference of the core's speed between the runs); median over $passes passes [range]"
for pass in $(seq 1 "$passes"); do
    join <(grep '^RESULT' "$results/wine-$pass.txt" | awk '{print $2 "_" $3, $4, $5}' | sort) \
         <(grep '^RESULT' "$results/native-$pass.txt" | awk '{print $2 "_" $3, $4, $5}' | sort) |
        awk '{printf "%s %.4f %.4f\n", $1, $2 / $4, $3 / $5}'
done | sort | awk -v passes="$passes" '
    function median(list, sorted,   count, a, b, t) {
        count = split(substr(list, 2), sorted, " ")
        for (a = 1; a <= count; a++) for (b = a + 1; b <= count; b++)
            if (sorted[b] < sorted[a]) { t = sorted[a]; sorted[a] = sorted[b]; sorted[b] = t }
        low = sorted[1]; high = sorted[count]
        return count % 2 ? sorted[(count + 1) / 2] : (sorted[count / 2] + sorted[count / 2 + 1]) / 2
    }
    { key = $1; raw[key] = raw[key] " " $2; cycles[key] = cycles[key] " " $3
      if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
    END {
        missed = 0; checked = 0
        printf "  %-22s %-11s %24s %24s\n", "case", "method", "seconds", "clock cycles"
        for (i = 1; i <= n; i++) {
            key = order[i]; split(key, part, "_"); method = part[2]
            if (method == "clock") continue
            m1 = median(raw[key], r1); l1 = low; h1 = high
            m2 = median(cycles[key], r2); l2 = low; h2 = high
            verdict = ""
            if (method !~ /^(ref|memcpy|libyuv)$/) {
                checked++
                if (m2 <= 1.2) verdict = "  within 1.2"; else { verdict = "  OVER 1.2"; missed++ }
            }
            printf "  %-22s %-11s %6.3f [%.3f .. %.3f] %6.3f [%.3f .. %.3f]%s\n", part[1], method, m1, l1, h1, m2, l2, h2, verdict
        }
        printf "32-bit within 1.2x of native (in clock cycles): %d of %d case/method pairs\n", checked - missed, checked
    }'
bash "$root/tools/bench_reader.sh"
bash "$root/tools/bench_codecs.sh"
bash "$root/tools/bench_memory.sh"

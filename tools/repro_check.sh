#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Two builds of the current commit in two folders of different names (fresh clones, each with
# its own build folder) must give byte-identical packages: the zips and the source archive.
# The ffmpeg source package is copied from the main build when it has it, instead of fetched
# twice more. Only what ships is built (no tests).
#   RMVB_REPRO_DIR  the work folder (default build-repro/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="${RMVB_REPRO_DIR:-$root/build-repro}"
commit="$(git -C "$root" rev-parse HEAD)"
bash "$root/tools/setup.sh" ffmpeg nasm dpkg-dev xz-utils python3
rm -rf "$work"
sides=(first second-side)
for side in "${sides[@]}"; do
    src="$work/$side/rmvbdec"
    build="$src/obj"
    echo "== repro: building $commit in $src"
    git clone -q --no-checkout "$root" "$src"
    git -C "$src" checkout -q "$commit"
    if [ -f "$root/build/ffmpeg/src/.version" ]; then
        mkdir -p "$build/ffmpeg"
        cp -a "$root/build/ffmpeg/src" "$build/ffmpeg/"
    fi
    cmake -S "$src" --preset mingw -B "$build" -DRMVB_BUILD_TESTS=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" >"$work/$side.log" 2>&1 || { tail -n 30 "$work/$side.log"; exit 1; }
    RMVB_BUILD_DIR="$build" bash "$src/tools/package.sh" >>"$work/$side.log" 2>&1 || { tail -n 30 "$work/$side.log"; exit 1; }
done
status=0
first="$work/${sides[0]}/rmvbdec/obj/package"
second="$work/${sides[1]}/rmvbdec/obj/package"
for file in "$first"/*; do
    name="$(basename "$file")"
    if cmp -s "$file" "$second/$name"; then
        echo "repro: $name is the same in both builds ($(sha256sum "$file" | cut -c1-16)...)"
    else
        echo "repro: $name DIFFERS between the two builds"
        status=1
    fi
done
[ "$(ls "$first" | wc -l)" -eq 3 ] || { echo "repro: not the three package files"; status=1; }
exit "$status"

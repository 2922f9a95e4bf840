#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Fetches Debian's ffmpeg source package (the version of the installed ffmpeg binary package)
# through a private apt configuration and cross-builds a static, LGPL libavcodec + libavutil for
# 32-bit Windows with only the RealMedia decoders. Built once per configuration: a second run
# with the same configure line does nothing.
#
#   build_ffmpeg.sh OUT_DIR
#
# OUT_DIR receives apt/ (private apt state), src/ (the unpacked source), build/ and install/
# (include/ and lib/), and build-info.txt (package, version, configure line). Progress goes to
# the terminal; the configure and make logs stay in OUT_DIR.
set -euo pipefail

out="${1:?usage: build_ffmpeg.sh OUT_DIR}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
say() { echo "ffmpeg: $*"; }
die() { echo "ffmpeg: error: $*" >&2; exit 1; }

command -v dpkg-query >/dev/null || die "dpkg-query not found: the source comes from Debian's archive"
version="$(dpkg-query -W -f='${Version}' ffmpeg 2>/dev/null || true)"
[ -n "$version" ] || die "the ffmpeg package is not installed (tools/setup.sh installs it)"
source_name="$(dpkg-query -W -f='${source:Package}' ffmpeg)"
upstream="${version#*:}"
upstream="${upstream%-*}"

configure_line="$(bash "$here/configure_line.sh")"
stamp="$out/install/build-info.txt"
wanted="$(printf 'source package: %s %s\nconfigure: %s\n' "$source_name" "$version" "$configure_line")"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] \
    && [ -f "$out/install/lib/libavcodec.a" ] && [ -f "$out/install/lib/libavutil.a" ]; then
    exit 0
fi

# 1. The source package, fetched by apt from the archive the installed package came from, with
# apt's own signature and checksum checks; the system's apt configuration is left as it is.
srcdir="$out/src/ffmpeg-$upstream"
if [ ! -f "$srcdir/configure" ] || [ ! -f "$out/src/.version" ] || [ "$(cat "$out/src/.version")" != "$version" ]; then
    apt_dir="$out/apt"
    rm -rf "$apt_dir" "$out/src"
    mkdir -p "$apt_dir/etc/preferences.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial" "$out/src"
    # The archives that offer the installed version, as apt-cache reports them
    # ("500 http://deb.debian.org/debian bookworm/main amd64 Packages").
    apt-cache policy ffmpeg | awk -v v="$version" '
        /^ +(\*\*\* )?[^ ]+ [0-9]+$/ { cur = ($1 == "***") ? $2 : $1; next }
        cur == v && $2 ~ /^(https?|file):/ { split($3, sc, "/"); print "deb-src " $2 " " sc[1] " " sc[2] }' \
        | sort -u >"$apt_dir/etc/sources.list"
    [ -s "$apt_dir/etc/sources.list" ] \
        || die "no configured archive offers ffmpeg $version (apt-cache policy ffmpeg); cannot fetch its source"
    apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/etc/sources.list" -o "Dir::Etc::sourceparts=-"
              -o "Dir::Etc::preferencesparts=$apt_dir/etc/preferences.d"
              -o "Dir::State=$apt_dir/state" -o "Dir::Cache=$apt_dir/cache"
              -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
    say "fetching the source package list from $(cut -d' ' -f2,3 "$apt_dir/etc/sources.list" | paste -sd, -)"
    apt-get "${apt_opts[@]}" -qq update >"$out/apt.log" 2>&1 || { cat "$out/apt.log" >&2; die "apt-get update failed"; }
    say "downloading the $source_name $version source package (apt checks its signature and checksums)"
    (cd "$out/src" && apt-get "${apt_opts[@]}" -q source --download-only "$source_name=$version") >>"$out/apt.log" 2>&1 \
        || { tail -n 20 "$out/apt.log" >&2; die "the source of $source_name $version cannot be had from the archive"; }
    dsc="$(ls "$out/src"/*.dsc 2>/dev/null | head -n 1)"
    [ -n "$dsc" ] || die "apt left no .dsc in $out/src"
    say "unpacking $(basename "$dsc")"
    # Checked again by dpkg-source against the .dsc's checksums while unpacking.
    (cd "$out/src" && dpkg-source --no-copy --skip-debianization -x "$(basename "$dsc")" "ffmpeg-$upstream") \
        >>"$out/apt.log" 2>&1 || { tail -n 20 "$out/apt.log" >&2; die "dpkg-source could not unpack $dsc"; }
    echo "$version" >"$out/src/.version"
fi

# 2. The cross build.
rm -rf "$out/build" "$out/install"
mkdir -p "$out/build" "$out/install"
say "configuring libavcodec and libavutil for i686-w64-mingw32 (LGPL, RealMedia decoders only)"
# shellcheck disable=SC2086
(cd "$out/build" && "$srcdir/configure" --prefix="$out/install" $configure_line) >"$out/configure.log" 2>&1 \
    || { tail -n 30 "$out/configure.log" >&2; die "configure failed (log: $out/configure.log)"; }
grep -q '^License: LGPL version 2.1 or later' "$out/configure.log" \
    || die "configure did not report an LGPL 2.1+ licence (log: $out/configure.log)"
jobs="$(nproc 2>/dev/null || echo 4)"
say "building (about a minute with $jobs jobs; log: $out/make.log)"
start=$(date +%s)
(cd "$out/build" && make -j"$jobs" >"$out/make.log" 2>&1 && make install >>"$out/make.log" 2>&1) \
    || { tail -n 30 "$out/make.log" >&2; die "the build failed (log: $out/make.log)"; }
cp "$srcdir/COPYING.LGPLv2.1" "$out/install/COPYING.LGPLv2.1"
printf '%s\n' "$wanted" >"$stamp"
say "built in $(( $(date +%s) - start )) s: $out/install/lib/libavcodec.a, libavutil.a"

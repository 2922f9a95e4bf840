#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# What tools/package.sh wrote for this build: exactly the files a user installs, in sorted order
# with one time (the commit's), the text files in Windows line endings, checksums that match;
# PE files without a time stamp (header, export and resource directories) and without the
# source or build folder's name; the debug zip with a debug file per shipped PE file; the
# source archive with the commit's files and the ffmpeg source package.
# Usage: package_contents_test.sh PACKAGE_DIR VERSION OBJDUMP SOURCE_DIR BUILD_DIR
set -euo pipefail
dir="$(realpath "$1")" version="$2" objdump="$3" source_dir="$4" build_dir="$5"
zip="$dir/rmvbdec-$version-win32.zip"
debug="$dir/rmvbdec-$version-win32-debug.zip"
tar="$dir/rmvbdec-$version-source.tar.xz"
fail=0
problem() { echo "FAIL: $*"; fail=1; }
for file in "$zip" "$debug"; do [ -f "$file" ] || { echo "FAIL: $file is missing: run tools/package.sh"; exit 1; }; done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

expected="COPYING.LGPLv2.1 LICENSE README.txt SHA256SUMS build-info.txt codecs/14_4.dll codecs/28_8.dll
codecs/ATRC.dll codecs/COOK.dll codecs/DNET.dll codecs/RAAC.dll codecs/SIPR.dll codecs/drv2.dll codecs/drvc.dll
codecs/drvi.dll install.cmd rmhost.exe rmvbdec.dll uninstall.cmd"
listed="$(zipinfo -1 "$zip" | paste -sd ' ')"
[ "$listed" = "$(echo $expected)" ] || problem "the zip holds: $listed"
epoch="$(unzip -p "$zip" build-info.txt | tr -d '\r' | sed -n 's/^commit time (SOURCE_DATE_EPOCH): //p')"
stamp="$(TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S)"
times="$(zipinfo -T -l "$zip" | awk '$1 ~ /^-/ {print $8}' | sort -u | paste -sd ' ')"
# DOS times count in 2 s steps.
[ "$times" = "$stamp" ] || [ "$times" = "$(TZ=UTC date -d "@$((epoch - epoch % 2))" +%Y%m%d.%H%M%S)" ] \
    || problem "the zip's entries carry $times, not the commit's time $stamp"
[ "$(zipinfo -l "$zip" | awk '$1 ~ /^-/ {print $1}' | sort -u)" = "-rw-r--r--" ] || problem "the zip's entries carry several permissions"
(cd "$work" && unzip -q "$zip")
(cd "$work" && sha256sum --quiet -c SHA256SUMS) || problem "SHA256SUMS does not match the files"
[ "$(cut -d' ' -f3 "$work/SHA256SUMS" | paste -sd ' ')" = "$(echo $expected | tr ' ' '\n' | grep -vx SHA256SUMS | paste -sd ' ')" ] \
    || problem "SHA256SUMS does not list every other file"
for text in README.txt LICENSE COPYING.LGPLv2.1 build-info.txt install.cmd uninstall.cmd; do
    [ "$(grep -c $'\r$' "$work/$text")" -eq "$(wc -l <"$work/$text")" ] || problem "$text has lines without CRLF"
done
grep -q "^SPDX" "$work/README.txt" && problem "README.txt starts with the template's licence line"
grep -q "@[A-Z_]*@" "$work/README.txt" && problem "README.txt has a placeholder left: $(grep -o '@[A-Z_]*@' "$work/README.txt" | head -1)"
grep -q "source package: ffmpeg" "$work/build-info.txt" || problem "build-info.txt names no ffmpeg source package"
# A 32-bit host on 64-bit Windows reads the 32-bit registry view: every reg command says so.
for script in install.cmd uninstall.cmd; do
    unviewed="$(grep -nE '(^|[ (])reg (add|delete|query|export|import) ' "$work/$script" | grep -v '%view%' || true)"
    [ -z "$unviewed" ] || problem "$script: a reg command without the 32-bit view: $unviewed"
done

debug_files="$(zipinfo -1 "$debug")"
for pe in rmvbdec.dll rmhost.exe codecs/drvc.dll codecs/COOK.dll codecs/RAAC.dll; do
    dump="$("$objdump" -p "$work/$pe")"
    grep -q '^Time/Date[[:space:]]*Thu Jan  1 00:00:00 1970' <<<"$dump" || problem "$pe: $(grep '^Time/Date' <<<"$dump")"
    if grep -q 'Time/Date stamp' <<<"$dump"; then
        grep -q 'Time/Date stamp[[:space:]]*0$' <<<"$dump" || problem "$pe: export $(grep 'Time/Date stamp' <<<"$dump")"
    fi
    grep -q 'Type Table:.*Time: 00000000' <<<"$dump" || problem "$pe: no version resource, or a resource time"
    for folder in "$source_dir" "$build_dir"; do
        grep -qaF "$folder" "$work/$pe" && problem "$pe names the folder $folder"
    done
    grep -qxF "$pe.debug" <<<"$debug_files" || problem "the debug zip has no $pe.debug"
done

if [ -f "$tar" ]; then
    members="$(tar -tJf "$tar")"
    for member in "rmvbdec-$version/plugin/export.cpp" "rmvbdec-$version/tools/package.sh" "rmvbdec-$version/LICENSE"; do
        grep -qx "$member" <<<"$members" || problem "the source archive has no $member"
    done
    grep -q "^rmvbdec-$version/ffmpeg-source/.*\.dsc$" <<<"$members" || problem "the source archive has no ffmpeg .dsc"
    grep -q "^rmvbdec-$version/ffmpeg-source/.*\.orig\.tar\.[a-z0-9]*$" <<<"$members" || problem "the source archive has no ffmpeg tarball"
fi
exit "$fail"

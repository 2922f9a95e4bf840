#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Packs a build (tools/build.sh runs it at its end) into build/package/:
#   rmvbdec-VERSION-win32.zip        what a user installs: rmvbdec.dll, codecs/ (the ten open
#                                    codec libraries), rmhost.exe, install.cmd, uninstall.cmd,
#                                    README.txt, LICENSE, COPYING.LGPLv2.1, build-info.txt,
#                                    SHA256SUMS
#   rmvbdec-VERSION-win32-debug.zip  their debug files (the plug-in's PDB in a RMVB_PDB build)
#   rmvbdec-VERSION-source.tar.xz    the source of the commit (git archive) and the ffmpeg
#                                    source package the libraries were built from
# Two builds of one commit give the same bytes: every time in them is the commit's
# (SOURCE_DATE_EPOCH), the entries are sorted, no build folder is named.
#   RMVB_BUILD_DIR  the build folder (default build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
here="$root/tools/package"
die() { echo "package: $*" >&2; exit 1; }

bash "$root/tools/setup.sh" python3
[ -f "$build/package-env.sh" ] || die "$build is not configured: run tools/build.sh first"
# shellcheck disable=SC1091
. "$build/package-env.sh"
codecs="$build/codecs"
codec_files=(drvc.dll drv2.dll drvi.dll 14_4.dll 28_8.dll ATRC.dll COOK.dll DNET.dll SIPR.dll RAAC.dll)
for file in "$build/bin/rmvbdec.dll" "$build/bin/rmhost.exe" "${codec_files[@]/#/$codecs/}" "$codecs/build-info.txt"; do
    [ -f "$file" ] || die "$file is missing: run tools/build.sh (the open codec libraries come with the GCC build)"
done

# The commit: from git in a checkout, from the line git archive filled in otherwise (a copy
# of the source inside another checkout is not that checkout).
checkout=0
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ] \
    && git -C "$root" rev-parse --verify -q HEAD >/dev/null 2>&1; then
    checkout=1
fi
commit="" epoch=""
if [ "$checkout" = 1 ]; then
    commit="$(git -C "$root" rev-parse HEAD)"
    epoch="$(git -C "$root" log -1 --format=%ct HEAD)"
    if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
        echo "package: the work tree has changes that are not committed: the source archive holds the commit without them" >&2
        commit="$commit (with changes not committed)"
    fi
else
    read -r commit epoch <"$here/source-commit.txt" || true
    case "$epoch" in *[!0-9]*|"") die "not a git checkout, and tools/package/source-commit.txt names no commit" ;; esac
fi
epoch="${SOURCE_DATE_EPOCH:-$epoch}"

out="$build/package"
stage="$out/stage"
name="rmvbdec-$RMVB_VERSION"
rm -rf "$stage"
mkdir -p "$stage/win32/codecs" "$stage/debug/codecs"
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }

# The shipped files, and their debug files beside the same names in the debug zip.
cp "$build/bin/rmvbdec.dll" "$stage/win32/"
for file in "${codec_files[@]}"; do cp "$codecs/$file" "$stage/win32/codecs/"; done
for debug in "$build/bin/rmvbdec.dll.debug" "$build/bin/rmvbdec.pdb"; do
    [ -f "$debug" ] && cp "$debug" "$stage/debug/"
done
# drv2.dll and drvi.dll are copies of drvc.dll and link to its debug file.
for file in "${codec_files[@]}"; do
    [ -f "$codecs/$file.debug" ] && cp "$codecs/$file.debug" "$stage/debug/codecs/"
done
# rmhost.exe ships stripped like the DLLs; objcopy stamps what it writes with SOURCE_DATE_EPOCH.
SOURCE_DATE_EPOCH=0 "$RMVB_OBJCOPY" --only-keep-debug "$build/bin/rmhost.exe" "$stage/debug/rmhost.exe.debug"
SOURCE_DATE_EPOCH=0 "$RMVB_OBJCOPY" --strip-all "$build/bin/rmhost.exe" "$stage/win32/rmhost.exe"
(cd "$stage/debug" && SOURCE_DATE_EPOCH=0 "$RMVB_OBJCOPY" --add-gnu-debuglink=rmhost.exe.debug "$stage/win32/rmhost.exe")

# The text files in Windows line endings.
for file in install.cmd uninstall.cmd; do crlf "$here/$file" "$stage/win32/$file"; done
crlf "$root/LICENSE" "$stage/win32/LICENSE"
crlf "$root/COPYING.LGPLv2.1" "$stage/win32/COPYING.LGPLv2.1"
ffmpeg_package="$(sed -n 's/^source package: \([^ ]*\) .*/\1/p' "$codecs/build-info.txt")"
ffmpeg_version="$(sed -n 's/^source package: [^ ]* //p' "$codecs/build-info.txt")"
ffmpeg_configure="$(sed -n 's/^configure: //p' "$codecs/build-info.txt")"
[ -n "$ffmpeg_package" ] && [ -n "$ffmpeg_version" ] || die "$codecs/build-info.txt names no source package"
sed -e '1{/^SPDX-License-Identifier:/d}' -e "s|@VERSION@|$RMVB_VERSION|g" -e "s|@FFMPEG_PACKAGE@|$ffmpeg_package|g" \
    -e "s|@FFMPEG_VERSION@|$ffmpeg_version|g" -e "s|@FFMPEG_CONFIGURE@|$ffmpeg_configure|g" \
    "$here/README.txt.in" >"$stage/README.txt"
crlf "$stage/README.txt" "$stage/win32/README.txt"
{
    echo "rmvbdec $RMVB_VERSION"
    echo "commit: $commit"
    echo "commit time (SOURCE_DATE_EPOCH): $epoch"
    echo "compiler: $("$RMVB_C_COMPILER" --version | head -n 1)"
    echo "binutils: $("$RMVB_OBJCOPY" --version | head -n 1)"
    echo "open codec libraries: libavcodec and libavutil from Debian's source package"
    sed 's/^/  /' "$codecs/build-info.txt"
} >"$stage/build-info.txt"
crlf "$stage/build-info.txt" "$stage/win32/build-info.txt"
(cd "$stage/win32" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum >"$stage/SHA256SUMS")
mv "$stage/SHA256SUMS" "$stage/win32/SHA256SUMS"

mkdir -p "$out"
rm -f "$out/$name"-*.zip "$out/$name"-source.tar.xz
python3 "$here/archive.py" zip "$out/$name-win32.zip" "$stage/win32" "$epoch"
python3 "$here/archive.py" zip "$out/$name-win32-debug.zip" "$stage/debug" "$epoch"

# The corresponding source: the commit, and the ffmpeg .dsc with the files it lists.
if [ "$checkout" = 1 ]; then
    dsc="$(ls "$build/ffmpeg/src/"*.dsc 2>/dev/null | head -n 1)"
    [ -n "$dsc" ] || die "no ffmpeg .dsc in $build/ffmpeg/src"
    sources=("$dsc")
    for file in $(sed -n '/^Files:/,/^[^ ]/{s/^ [0-9a-f]* [0-9]* //p}' "$dsc"); do
        [ -f "$build/ffmpeg/src/$file" ] || die "$build/ffmpeg/src/$file, listed in $(basename "$dsc"), is missing"
        sources+=("$build/ffmpeg/src/$file")
    done
    git -C "$root" archive --format=tar --prefix="$name/" HEAD >"$stage/source.tar"
    python3 "$here/archive.py" tar "$out/$name-source.tar.xz" "$stage/source.tar" "$name/ffmpeg-source" "$epoch" "${sources[@]}"
else
    echo "package: not a git checkout: the source archive is left out (it is made from a checkout)" >&2
fi
rm -rf "$stage"
echo "package: $(cd "$out" && ls "$name"-*)" | paste -sd ' '

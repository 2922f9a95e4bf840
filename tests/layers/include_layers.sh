#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The source folders are layers, each including only those below it (the README's "Layout"
# names the same ones). Every folder of the tree belongs to one; a folder the table does not
# name fails the check, so a new room is placed before it is used. Every quoted include of every
# C and C++ file is checked against the table.
#   include_layers.sh ROOT        checks the tree under ROOT
#   include_layers.sh --self-test checks the rule itself on a table of cases and small trees
set -euo pipefail

# One layer a line: its name, the folder it holds (files below it belong to it unless a longer
# folder of another line holds them; FOLDER/* holds the folder's own files only, so each of its
# subfolders needs a line), then the layers its files may include. Shipped layers
# first, from the bottom up; then the open codec libraries, the tools, the tests and benchmarks.
# The shipped layers' libraries (CMakeLists.txt) link in the same order and see only these
# folders, so the compiler refuses an upward include too; the open codec libraries' rooms share
# one library, and this check keeps them apart.
# "build" holds no code; "stb" holds the outside headers included by a quoted name: the tools
# write PNGs with one, the tests read them back with the other.
LAYERS='
common      common/               common
codecapi    codecapi/             common codecapi
codeclib    codeclib/             common codecapi codeclib
platform    platform/             common codeclib platform
rescaler    video/rescaler/       common rescaler
video       video/                common codecapi codeclib rescaler video
audio       audio/                common codecapi codeclib audio
plugin      plugin/               common codecapi codeclib rescaler video audio plugin
avcodec     opencodecs/avcodec/   common codecapi avcodec
openvideo   opencodecs/video/     common codecapi avcodec openvideo
openaudio   opencodecs/audio/     common codecapi avcodec openaudio
ffmpeg      opencodecs/ffmpeg/    ffmpeg
opencodecs  opencodecs/*          common codecapi avcodec openvideo openaudio opencodecs
reader      tools/rm/             common reader
samples     tools/samples/        common codecapi samples
rmwrite     tools/rmwrite/        common codecapi codeclib audio samples reader rmwrite
rvenc       tools/rvenc/          common codecapi codeclib audio samples reader rmwrite rvenc
rmhost      tools/rmhost/         common codecapi codeclib platform rescaler video audio plugin reader rmhost stb
package     tools/package/        package
tools       tools/*               common codecapi codeclib platform rescaler video audio plugin reader samples rmwrite rvenc rmhost tools
tests       tests/                common codecapi codeclib platform rescaler video audio plugin avcodec openvideo openaudio opencodecs reader samples rmwrite rvenc rmhost tools stb tests
bench       bench/                common codecapi codeclib platform rescaler video audio plugin avcodec openvideo openaudio opencodecs reader samples rmwrite rvenc rmhost tools tests bench
build       .ci/                  build
build       cmake/                build
stb         stb_image_write.h     stb
stb         stb_image.h           stb
'

# The layer a path (of a file, or of an include relative to the root) belongs to: the line with
# the longest folder that holds it; empty for a path no line holds.
layer_of() {
    local path="$1" best="" bestLength=0 name folder rest prefix
    while read -r name folder rest; do
        [ -n "$name" ] || continue
        prefix="${folder%\*}"
        case "$path" in
            "$prefix"*) ;;
            *) continue ;;
        esac
        # FOLDER/* holds no file of a subfolder.
        if [ "$prefix" != "$folder" ]; then
            case "${path#"$prefix"}" in */*) continue ;; esac
        fi
        if [ "${#prefix}" -gt "$bestLength" ]; then
            best="$name"
            bestLength="${#prefix}"
        fi
    done <<<"$LAYERS"
    echo "$best"
}

# The layers a file of the given layer may include.
allowed_below() {
    local name folder rest
    while read -r name folder rest; do
        if [ "$name" = "$1" ]; then
            echo "$rest"
            return
        fi
    done <<<"$LAYERS"
}

# Succeeds when FILE may include INCLUDE.
may_include() {
    local from to
    from="$(layer_of "$1")"
    # A file of the root (a folder-less path) is not C++: the build files only.
    [ -n "$from" ] || return 1
    to="$(layer_of "$2")"
    # An include no layer holds (a folder-less name, a folder not in the table) is a break: the
    # layers build without it.
    [ -n "$to" ] || return 1
    case " $(allowed_below "$from") " in
        *" $to "*) return 0 ;;
    esac
    return 1
}

# The tree's files as paths relative to ROOT: what git tracks and would track (the build and
# output folders are ignored) where ROOT is the top of a git work tree, or else every file
# outside those folders.
tree_files() {
    local top
    top="$(git -C "$1" rev-parse --show-toplevel 2>/dev/null || true)"
    if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$(cd "$1" && pwd -P)" ]; then
        git -C "$1" ls-files --cached --others --exclude-standard | while IFS= read -r f; do
            [ -e "$1/$f" ] && echo "$f"
        done
    else
        (cd "$1" && find . \( -path ./.git -o -path './build*' -o -path ./out \) -prune -o -type f -print |
            sed 's#^\./##')
    fi
}

check_tree() {
    local root="$1" breaks=0 file include folder
    local files
    files="$(tree_files "$root" | sort)"
    # Every folder belongs to a layer.
    while IFS= read -r folder; do
        [ -n "$folder" ] || continue
        if [ -z "$(layer_of "$folder/")" ]; then
            echo "folder $folder/ is in no layer: add it to the table in tests/layers/include_layers.sh" >&2
            breaks=$((breaks + 1))
        fi
    done < <(sed -n 's#/[^/]*$##p' <<<"$files" | sort -u)
    while IFS= read -r file; do
        case "$file" in
            *.h|*.cpp|*.c|*.rc.in) ;;
            *) continue ;;
        esac
        while IFS= read -r include; do
            if ! may_include "$file" "$include"; then
                echo "$file includes \"$include\", which is not below its layer" >&2
                breaks=$((breaks + 1))
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$root/$file")
    done <<<"$files"
    if [ "$breaks" -ne 0 ]; then
        echo "$breaks break(s) of the layers" >&2
        return 1
    fi
    echo "layers: every folder is in a layer, every include is below its file's layer"
}

# A tree of a few files under a new temporary folder, checked by check_tree; succeeds when the
# check gives the expected answer. Arguments: expected (pass or fail), then PATH=INCLUDE pairs
# (an empty include for a file that includes nothing).
tree_case() {
    local expected="$1" tmp got pair
    shift
    tmp="$(mktemp -d)" || { echo "tree case: no temporary folder" >&2; return 1; }
    for pair in "$@"; do
        mkdir -p "$tmp/$(dirname "${pair%%=*}")"
        if [ -n "${pair#*=}" ]; then
            echo "#include \"${pair#*=}\"" >"$tmp/${pair%%=*}"
        else
            : >"$tmp/${pair%%=*}"
        fi
    done
    if check_tree "$tmp" >/dev/null 2>&1; then got=pass; else got=fail; fi
    rm -rf "$tmp"
    [ "$got" = "$expected" ] || { echo "tree case wrong: $* gave $got, expected $expected" >&2; return 1; }
}

self_test() {
    local failures=0 file include expected got
    while read -r file include expected; do
        [ -n "$file" ] || continue
        if may_include "$file" "$include"; then got=yes; else got=no; fi
        if [ "$got" != "$expected" ]; then
            echo "rule wrong: $file including $include gave $got, expected $expected" >&2
            failures=$((failures + 1))
        fi
    done <<'CASES'
common/owned.h                    common/fourcc.h                      yes
common/owned.h                    codecapi/codec_status.h              no
common/owned.h                    codeclib/platform.h                  no
common/owned.h                    plugin/catalogue.h                   no
codecapi/audio_stream_header.h    common/big_endian.h                  yes
codecapi/audio_stream_header.h    audio/ra_decoder.h                   no
codecapi/audio_stream_header.h    codeclib/platform.h                  no
codeclib/codec_path.cpp           common/owned.h                       yes
codeclib/codec_path.cpp           video/rv_decoder.h                   no
codeclib/codec_path.cpp           platform/win32_handles.h             no
platform/platform_win32.cpp       codeclib/platform.h                  yes
platform/platform_win32.cpp       plugin/catalogue.h                   no
video/rescaler/plan.cpp           video/rescaler/x86/lanes.h           yes
video/rescaler/plan.cpp           common/owned.h                       yes
video/rescaler/plan.cpp           codeclib/platform.h                  no
platform/win32_handles.h          common/unique_handle.h               yes
platform/platform_win32.cpp       codecapi/codec_status.h              no
video/rescaler/plan.cpp           video/rv_decoder.h                   no
video/rescaler/x86/k.cpp          video/frame_rate.h                   no
video/rv_decoder.cpp              video/rescaler/plan.h                yes
video/rv_decoder.cpp              codeclib/codec_library.h             yes
video/rv_decoder.cpp              codecapi/video_codec_api.h           yes
video/rv_decoder.cpp              audio/byte_copy.h                    no
video/rv_decoder.cpp              platform/win32_text.h                no
video/rv_decoder.cpp              plugin/entry_points.h                no
audio/ra_decoder.cpp              video/frame_rate.h                   no
audio/ra_decoder.cpp              video/rescaler/plan.h                no
audio/ra_decoder.cpp              common/fourcc.h                      yes
audio/ra_decoder.cpp              tests/support/hook.h                 no
audio/ra_decoder.cpp              ra_decoder.h                         no
plugin/decoder_factory.cpp        audio/ra_decoder.h                   yes
plugin/decoder_factory.cpp        video/rv_decoder.h                   yes
plugin/decoder_factory.cpp        platform/win32_handles.h             no
plugin/decoder_factory.cpp        tools/rm/rm_file.h                   no
opencodecs/audio/ra_codec.cpp     codecapi/audio_stream_header.h       yes
opencodecs/audio/ra_codec.cpp     opencodecs/avcodec/av_handles.h      yes
opencodecs/audio/ra_codec.cpp     audio/ra_decoder.h                   no
opencodecs/audio/ra_codec.cpp     codeclib/platform.h                  no
opencodecs/audio/ra_codec.cpp     opencodecs/video/rv_codec.h          no
opencodecs/video/rv_codec.cpp     video/video_stream_header.h          no
opencodecs/avcodec/setup.cpp      opencodecs/audio/ra_codec.h          no
tools/rm/rm_file.cpp              common/big_endian.h                  yes
tools/rm/rm_file.cpp              plugin/catalogue.h                   no
tools/rmwrite/kind_file.cpp       tools/samples/sample_formats.h       yes
tools/rmwrite/kind_file.cpp       tools/rmhost/text.h                  no
tools/rmhost/probe.cpp            plugin/catalogue.h                   yes
tools/rmhost/probe.cpp            stb_image_write.h                    yes
tools/rmhost/probe.cpp            tests/support/hook.h                 no
tools/samples/sample_codec.cpp    tools/rm/rm_file.h                   no
tests/plugin/x_test.cpp           tests/support/hook.h                 yes
tests/opencodecs/x_test.cpp       opencodecs/audio/ra_codec.h          yes
bench/x_bench.cpp                 tests/support/hook.h                 yes
bench/x_bench.cpp                 stb_image_write.h                    no
newroom/x.cpp                     common/fourcc.h                      no
CASES
    tree_case pass "common/a.h=" "codecapi/b.h=common/a.h" "tests/layers/c.cpp=codecapi/b.h" || failures=$((failures + 1))
    tree_case fail "common/a.h=codecapi/b.h" "codecapi/b.h=" || failures=$((failures + 1))
    tree_case fail "common/a.h=" "newroom/notes.txt=" || failures=$((failures + 1))
    tree_case fail "common/a.h=" "tools/newtool/x.cpp=common/a.h" || failures=$((failures + 1))
    [ "$failures" -eq 0 ] || exit 1
    echo "layer rule: all cases hold"
}

if [ "${1:-}" = "--self-test" ]; then
    self_test
else
    check_tree "${1:?usage: include_layers.sh ROOT | --self-test}"
fi

#!/usr/bin/env bash
# The source folders are layers, each including only those below it: common/, then codeclib/,
# then video/ and audio/ (side by side, neither including the other; video/rescaler/ includes
# nothing of video/ outside it), then plugin/, the DLL's front end. tools/, tests/ and bench/
# may use all of them. Every quoted include of a layer's files is checked against that order.
#   include_layers.sh ROOT        checks the tree under ROOT
#   include_layers.sh --self-test checks the rule itself on a table of cases
set -euo pipefail

# The layer a path (of a file, or of an include relative to the root) belongs to; empty for
# files outside the layers.
layer_of() {
    case "$1" in
        common/*) echo common ;;
        codeclib/*) echo codeclib ;;
        video/rescaler/*) echo rescaler ;;
        video/*) echo video ;;
        audio/*) echo audio ;;
        plugin/*) echo plugin ;;
        *) echo "" ;;
    esac
}

# The layers a file of the given layer may include.
allowed_below() {
    case "$1" in
        common) echo "common" ;;
        codeclib) echo "common codeclib" ;;
        rescaler) echo "common codeclib rescaler" ;;
        video) echo "common codeclib rescaler video" ;;
        audio) echo "common codeclib audio" ;;
        plugin) echo "common codeclib rescaler video audio plugin" ;;
    esac
}

# Succeeds when FILE may include INCLUDE.
may_include() {
    local from to
    from="$(layer_of "$1")"
    [ -n "$from" ] || return 0
    to="$(layer_of "$2")"
    # An include outside the layers (tests/, tools/, a folder-less name) is a break too: the
    # layers build without them.
    [ -n "$to" ] || return 1
    case " $(allowed_below "$from") " in
        *" $to "*) return 0 ;;
    esac
    return 1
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
common/owned.h              common/fourcc.h                 yes
common/owned.h              codeclib/platform.h             no
common/owned.h              plugin/catalogue.h              no
codeclib/codec_path.cpp     common/owned.h                  yes
codeclib/codec_path.cpp     video/rv_decoder.h              no
codeclib/codec_path.cpp     tools/win32/win32_handles.h     no
video/rescaler/plan.cpp     video/rescaler/x86/lanes.h      yes
video/rescaler/plan.cpp     common/owned.h                  yes
video/rescaler/plan.cpp     video/rv_decoder.h              no
video/rescaler/x86/k.cpp    video/frame_rate.h              no
video/rv_decoder.cpp        video/rescaler/plan.h           yes
video/rv_decoder.cpp        codeclib/codec_library.h        yes
video/rv_decoder.cpp        audio/byte_copy.h               no
video/rv_decoder.cpp        plugin/entry_points.h           no
audio/ra_decoder.cpp        video/frame_rate.h              no
audio/ra_decoder.cpp        video/rescaler/plan.h           no
audio/ra_decoder.cpp        common/fourcc.h                 yes
audio/ra_decoder.cpp        tests/support/hook.h            no
audio/ra_decoder.cpp        ra_decoder.h                    no
plugin/decoder_factory.cpp  audio/ra_decoder.h              yes
plugin/decoder_factory.cpp  video/rv_decoder.h              yes
plugin/decoder_factory.cpp  tools/rm/rm_file.h              no
tools/rmhost/probe.cpp      plugin/catalogue.h              yes
tests/plugin/x_test.cpp     tests/support/hook.h            yes
CASES
    [ "$failures" -eq 0 ] || exit 1
    echo "layer rule: all cases hold"
}

check_tree() {
    local root="$1" breaks=0 file include
    cd "$root"
    while IFS= read -r file; do
        while IFS= read -r include; do
            if ! may_include "$file" "$include"; then
                echo "$file includes \"$include\", which is not below its layer" >&2
                breaks=$((breaks + 1))
            fi
        done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    done < <(find common codeclib video audio plugin -type f \
                 \( -name '*.h' -o -name '*.cpp' -o -name '*.c' -o -name '*.rc.in' \) | sort)
    if [ "$breaks" -ne 0 ]; then
        echo "$breaks include(s) break the layers" >&2
        exit 1
    fi
    echo "layers: every include is below its file's layer"
}

if [ "${1:-}" = "--self-test" ]; then
    self_test
else
    check_tree "${1:?usage: include_layers.sh ROOT | --self-test}"
fi

# SPDX-License-Identifier: LGPL-2.1-or-later
# shellcheck shell=bash
# Sourced by the build, test, demo and benchmark scripts: what they all do the same way.
#   rmvb_apt_install PKG...        installs Debian packages (adding the i386 architecture first)
#   rmvb_configure PRESET BUILD [CMAKE ARGS...]   configures BUILD from a CMakePresets.json preset
#   win PATH                       the Windows form of a path, for Wine processes
#   rmvb_sample_codecs BUILD DIR   the sample codec libraries under the names the plug-in asks for
#   rmvb_median                    "median min max" of the numbers on standard input
#   rmvb_sanitizer_env             ASAN_OPTIONS and UBSAN_OPTIONS: any report fails the run
# The scripts' own folder's parent is the source tree.
rmvb_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

rmvb_apt_install() {
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        $sudo dpkg --add-architecture i386
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# The preset names the toolchain, the build type and the options; BUILD overrides its folder, so
# RMVB_BUILD_DIR and the like keep working.
rmvb_configure() {
    local preset="$1" build="$2"
    shift 2
    cmake -S "$rmvb_root" --preset "$preset" -B "$build" "$@" >/dev/null
}

win() { winepath -w "$1"; }

rmvb_sample_codecs() {
    mkdir -p "$2"
    cp "$1/bin/sample_rv40.dll" "$2/drvc.dll"
    cp "$1/bin/sample_cook.dll" "$2/COOK.dll"
}

rmvb_median() {
    sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                        printf "%.3f %.3f %.3f\n", m, v[1], v[NR] }'
}

# The options every sanitizer run shares; the unit tests add slower checks to ASAN_OPTIONS that
# the fuzzers leave out to keep their speed.
rmvb_sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

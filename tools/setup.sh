#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs what building and testing the plug-in needs, skipping what is already there.
# On Debian it installs the packages itself; elsewhere it prints what to install.
set -euo pipefail
# shellcheck source=tools/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd i686-w64-mingw32-g++-posix || need+=(g++-mingw-w64-i686)
have_cmd cmake || need+=(cmake)
have_cmd wine || need+=(wine)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
wine32_ok() { dpkg -s wine32:i386 >/dev/null 2>&1; }
if have_cmd dpkg && ! wine32_ok; then need+=(wine32:i386); fi
for extra in "$@"; do
    dpkg -s "$extra" >/dev/null 2>&1 || need+=("$extra")
done

if [ ${#need[@]} -eq 0 ]; then
    exit 0
fi

if [ -f /etc/debian_version ] && have_cmd apt-get; then
    echo "setup: installing ${need[*]}"
    rmvb_apt_install "${need[@]}"
else
    cat >&2 <<MSG
setup: this is not a Debian system; install these yourself and run again:
  - MinGW-w64 cross compilers for i686 with the posix thread model (i686-w64-mingw32-g++-posix)
  - CMake 3.20 or newer
  - Wine with 32-bit support (wine, wine32)
  - the GoogleTest sources at /usr/src/googletest (or pass -DRMVB_GTEST_SOURCE=... to CMake)
missing here: ${need[*]}
MSG
    exit 1
fi

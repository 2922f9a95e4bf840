#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs what the Linux i386 clang build (sanitizers, fuzzers) needs, skipping what is there:
# clang, the 32-bit C and C++ runtimes (multilib) and clang's i386 sanitizer runtimes.
set -euo pipefail
# shellcheck source=tools/lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
need=()
for pkg in clang gcc-multilib g++-multilib libclang-rt-14-dev cmake googletest; do
    dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
[ ${#need[@]} -eq 0 ] && exit 0
if [ -f /etc/debian_version ] && command -v apt-get >/dev/null 2>&1; then
    echo "linux32 setup: installing ${need[*]}"
    rmvb_apt_install "${need[@]}"
else
    echo "linux32 setup: install ${need[*]} (clang 14 with its i386 runtimes, 32-bit libstdc++)" >&2
    exit 1
fi

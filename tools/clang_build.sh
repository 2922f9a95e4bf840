#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The second compiler: builds the plug-in, its tools and its tests with clang for 32-bit Windows
# (cmake/clang-mingw-i686.cmake) into build-clang/, with the plug-in's own sources under
# -Werror, checks the DLL's tables and runs the whole test suite under Wine.
# With RMVB_PDB=1 the plug-in is linked by lld and its symbols go to build-clang/bin/rmvbdec.pdb
# (for WinDbg and Visual Studio) instead of the DWARF file rmvbdec.dll.debug (for gdb).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_CLANG_DIR:-$root/build-clang}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
pdb=OFF
packages=(libstb-dev clang)
if [ "${RMVB_PDB:-0}" = 1 ]; then
    pdb=ON
    packages+=(lld)
fi
bash "$root/tools/setup.sh" "${packages[@]}"
rmvb_configure clang "$build" -DRMVB_PDB="$pdb"
# GNU ld notes that clang and GCC name some type-information sections of the C++ runtime with
# different sizes; those notes are left out of the log.
status=0
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || status=$?
grep -v "duplicate section .* has different size" "$build/build.log" || true
[ "$status" -eq 0 ] || { echo "clang build: failed (see above)"; exit "$status"; }
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 300

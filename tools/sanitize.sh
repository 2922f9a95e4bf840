#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds the plug-in's code and its unit tests for Linux i386 with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer (any report fails the test), and runs them. Windows-only suites
# (the DLL boundary, the export table, the Wine driver) are not part of this build. Tests named
# in tools/sanitize_pending.txt (faults found and reported, not fixed yet) are listed, not run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_LINUX32_DIR:-$root/build-linux32}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
bash "$root/tools/linux32_setup.sh"
rmvb_configure linux32 "$build"
# Keep going past a suite that does not compile: ctest reports it as <suite>_NOT_BUILT.
cmake --build "$build" -j"$(nproc)" -- -k || echo "sanitize: some targets did not build (see above)"

pending="$(grep -v '^[[:space:]]*#' "$root/tools/sanitize_pending.txt" | sed 's/[[:space:]]*#.*$//' | grep -v '^[[:space:]]*$' | paste -sd '|' || true)"
if [ -n "$pending" ]; then
    echo "sanitize: skipping tests of faults reported and not fixed yet:"
    grep -v '^[[:space:]]*#' "$root/tools/sanitize_pending.txt" | grep -v '^[[:space:]]*$' | sed 's/^/    /'
    exclude=(-E "$pending")
else
    exclude=()
fi
rmvb_sanitizer_env
ASAN_OPTIONS+=":detect_stack_use_after_return=1:check_initialization_order=1"
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 300 "${exclude[@]}"

#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Builds everything and runs the test suite under Wine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
bash "$root/tools/build.sh"
# unzip: the package tests unpack the zips.
bash "$root/tools/setup.sh" unzip
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
ctest --test-dir "$build" -j"$(nproc)" --output-on-failure --timeout 300

#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Configures and builds the 32-bit Windows plug-in, its tests and tools into build/, then packs
# what ships into build/package/ (tools/package.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
# ffmpeg (its version names the source package of the open codec libraries, and it is the
# tests' reference decoder), nasm, dpkg-dev and xz-utils build libavcodec from that source.
bash "$root/tools/setup.sh" libstb-dev ffmpeg nasm dpkg-dev xz-utils
rmvb_configure mingw "$build"
cmake --build "$build" -j"$(nproc)"
# The package a Windows user installs from (build/package/).
bash "$root/tools/package.sh"

#!/usr/bin/env bash
# The plug-in's main job, shown end to end: build it, then read its catalogue through its
# export as a host does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
bash "$root/tools/build.sh"
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
wine "$build/bin/rmhost.exe" list "$(winepath -w "$build/bin/rmvbdec.dll")"

#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Sourced by the build scripts: prepares the Wine prefix of a build folder and keeps one
# wineserver running for the session, so each Windows process starts in a fraction of a second.
# Usage: wine_session_start BUILD_DIR; ...; wine_session_stop
wine_session_start() {
    local build="$1"
    # shellcheck disable=SC1091
    . "$build/wine-env.sh"
    mkdir -p "$TMPDIR"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    wineserver -p >/dev/null 2>&1 &
    WINE_SESSION_PID=$!
    # Start Wine's background services now, detached from any test's output pipes: a service
    # started by a test would hold that test's pipe open after the test ends.
    wineboot </dev/null >/dev/null 2>&1 || true
    trap wine_session_stop EXIT
}

wine_session_stop() {
    if [ -n "${WINE_SESSION_PID:-}" ]; then
        wineserver -k >/dev/null 2>&1 || true
        wait "$WINE_SESSION_PID" 2>/dev/null || true
        WINE_SESSION_PID=""
    fi
}

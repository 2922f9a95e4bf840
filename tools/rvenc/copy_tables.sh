#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Copies the RealVideo 3.0 / 4.0 decoders' tables (code lengths, quantisers, sizes) out of the
# unpacked ffmpeg source, so the encoder codes exactly what the decoder reads.
# Usage: copy_tables.sh FFMPEG_SRC_DIR OUT_DIR
set -euo pipefail
src=$(ls -d "$1"/ffmpeg-*/libavcodec 2>/dev/null | head -n 1)
[ -n "$src" ] || { echo "copy_tables: no ffmpeg source under $1" >&2; exit 1; }
mkdir -p "$2"
for f in rv40vlc2.h rv34data.h rv40data.h rv30data.h rv34vlc.h; do  # the marker last
    cp "$src/$f" "$2/$f.tmp"
    mv "$2/$f.tmp" "$2/$f"
done

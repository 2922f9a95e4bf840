#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Copies the RealVideo 3.0 / 4.0 decoders' tables (code lengths, quantisers, sizes, loop filter
# strengths) out of the unpacked ffmpeg source, so the encoder codes exactly what the decoder reads.
# Usage: copy_tables.sh FFMPEG_SRC_DIR OUT_DIR
set -euo pipefail
src=$(ls -d "$1"/ffmpeg-*/libavcodec 2>/dev/null | head -n 1)
[ -n "$src" ] || { echo "copy_tables: no ffmpeg source under $1" >&2; exit 1; }
mkdir -p "$2"
# The 4.0 loop filter's rounding offsets live in the decoder's DSP source, not in a header.
for table in rv40_dither_l rv40_dither_r; do
    sed -n "/^static const uint8_t $table\[16\] = {/,/^};/p" "$src/rv40dsp.c"
done >"$2/rv40_dither.h.tmp"
[ "$(grep -c '^};' "$2/rv40_dither.h.tmp")" -eq 2 ] || { echo "copy_tables: no dither tables in rv40dsp.c" >&2; exit 1; }
mv "$2/rv40_dither.h.tmp" "$2/rv40_dither.h"
for f in rv40vlc2.h rv34data.h rv40data.h rv30data.h rv34vlc.h; do  # the marker last
    cp "$src/$f" "$2/$f.tmp"
    mv "$2/$f.tmp" "$2/$f"
done

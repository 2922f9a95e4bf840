#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# The plug-in's main job, shown end to end: build it, write a sample RealMedia file, decode it
# through the plug-in's catalogue entry points with the sample codec libraries (our own simple
# formats, not the codec vendor's), leave the pictures and the sound in out/, then show the
# catalogue and where the plug-in finds its codec libraries. Then a real file: ffmpeg writes a
# test pattern and a tone as RealVideo 2.0 and AC-3, and the plug-in decodes it through the open
# codec libraries the build leaves in build/codecs/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
# shellcheck source=tools/lib.sh
. "$root/tools/lib.sh"
echo "== building the plug-in, the tools and the sample codec libraries into $build"
echo "   (missing Debian packages are installed first; a first build takes a few minutes)"
bash "$root/tools/build.sh"
echo "== starting Wine (a new prefix in $build is set up first, silently; that can take a minute)"
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"

out="$root/out"
# The sample libraries under the file names the plug-in asks for.
rmvb_sample_codecs "$build" "$out/codecs"
rmhost() { wine "$build/bin/rmhost.exe" "$@"; }

echo "== writing the sample file"
wine "$build/bin/rmwrite.exe" "$(win "$out/sample.rm")"
echo "== decoding it through the plug-in"
rmhost decode "$(win "$out/sample.rm")" --video "$(win "$out/sample.y4m")" --audio "$(win "$out/sample.wav")" \
    --png "$(win "$out/frame12.png")" --frame 12 --codecs "$(win "$out/codecs")"
echo "== the outputs"
echo "  $out/sample.y4m   (30 pictures, 320x240, 10 fps; pictures 10-19 were coded at 160x120 and rescaled)"
echo "  $out/sample.wav   (440 Hz tone, 22050 Hz mono, de-interleaved by the plug-in)"
echo "  $out/frame12.png  (picture 12)"
if [ -f "$build/codecs/drv2.dll" ]; then
    echo "== writing a real file with ffmpeg (RealVideo 2.0 test pattern, AC-3 tone)"
    ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 \
        -f lavfi -i sine=frequency=440:sample_rate=48000 -t 4 -c:v rv20 -b:v 400k -c:a ac3 -ac 2 "$out/real.rm"
    echo "== decoding it through the plug-in and the open codec libraries"
    rmhost decode "$(win "$out/real.rm")" --audio "$(win "$out/real.wav")" --png "$(win "$out/real_frame50.png")" \
        --frame 50 --codecs "$(win "$build/codecs")"
    echo "  $out/real_frame50.png  (picture 50 of the RealVideo 2.0 stream, as the open library decoded it)"
    echo "  $out/real.wav          (the AC-3 tone, 48000 Hz stereo)"
else
    echo "== no open codec libraries in $build/codecs: the real file is left out"
fi
echo "== the catalogue"
rmhost list "$(win "$build/bin/rmvbdec.dll")"
echo "== where the codec libraries are found (with the demo's codec folder)"
rmhost probe --codecs "$(win "$out/codecs")" RV40 COOK

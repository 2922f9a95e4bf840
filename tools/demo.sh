#!/usr/bin/env bash
# The plug-in's main job, shown end to end: build it, write a sample RealMedia file, decode it
# through the plug-in's catalogue entry points with the sample codec libraries (our own simple
# formats, not the codec vendor's), leave the pictures and the sound in out/, then show the
# catalogue and where the plug-in finds its codec libraries.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
echo "== building the plug-in, the tools and the sample codec libraries into $build"
echo "   (missing Debian packages are installed first; a first build takes a few minutes)"
bash "$root/tools/build.sh"
echo "== starting Wine (a new prefix in $build is set up first, silently; that can take a minute)"
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"

out="$root/out"
mkdir -p "$out/codecs"
# The sample libraries under the file names the plug-in asks for.
cp "$build/bin/sample_rv40.dll" "$out/codecs/drvc.dll"
cp "$build/bin/sample_cook.dll" "$out/codecs/COOK.dll"
win() { winepath -w "$1"; }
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
echo "== the catalogue"
rmhost list "$(win "$build/bin/rmvbdec.dll")"
echo "== where the codec libraries are found (with the demo's codec folder)"
rmhost probe --codecs "$(win "$out/codecs")" RV40 COOK

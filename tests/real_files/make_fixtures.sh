#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Writes the real-file fixtures with Debian's ffmpeg into OUT: short RealMedia files of the kinds
# its muxer writes (RealVideo 1.0 and 2.0 at several sizes and bit rates, AC-3, AAC, RealAudio
# 14.4, and AC-3 beside RealVideo 2.0), and beside each its reference decode by ffmpeg itself:
# NAME.yuv (every picture as planar 4:2:0 at its own size, no frame dropped or repeated) with
# NAME.times (each picture's time and size) and NAME.pcm (16-bit little-endian, interleaved).
# With the command that runs rmwrite, also rmwrite's files of the kinds ffmpeg cannot write
# (kind_NAME.rm). Beside every file, what ffmpeg's demuxer makes of its streams (NAME.probe:
# per stream, after a line "stream=INDEX", its type, decoder, size, rate, channels, extradata
# in hex).
# Usage: make_fixtures.sh OUT [RMWRITE COMMAND...]
set -euo pipefail
out="$1"
shift
mkdir -p "$out"
ff() { ffmpeg -nostdin -hide_banner -loglevel fatal -y -threads 1 "$@"; }

# NAME SIZE RATE CODEC BITRATE
video() {
    ff -f lavfi -i "testsrc=size=$2:rate=$3" -t 1 -c:v "$4" -b:v "$5" "$out/$1.rm"
}
# NAME CODEC SAMPLE_RATE CHANNELS [more encoder options]
audio() {
    local name="$1" codec="$2" rate="$3" channels="$4"
    shift 4
    ff -f lavfi -i "sine=frequency=440:sample_rate=$rate" -f lavfi -i "sine=frequency=660:sample_rate=$rate" \
       -filter_complex "[0][1]amerge=inputs=2,pan=${channels}c|c0=c0$(for ((c = 1; c < channels; ++c)); do
           printf '|c%d=0.%dc%d' "$c" "$((9 - c))" "$((c % 2))"; done)" \
       -t 1 -c:a "$codec" -ar "$rate" -ac "$channels" "$@" "$out/$name.rm"
}

video rv10_176x144 176x144 15 rv10 64k
video rv10_352x288 352x288 25 rv10 400k
video rv20_176x144 176x144 15 rv20 100k
video rv20_176x144_low 176x144 10 rv20 24k
video rv20_320x240 320x240 25 rv20 300k
video rv20_640x480 640x480 25 rv20 900k
video rv20_720x480 720x480 30 rv20 2000k
# Rates the writer stores only the whole part of (29.97 as 29, 12.5 as 12, 0.5 as 0), and a file
# written to a pipe (no packet count, the DATA chunk's size its header's, the live flag).
ff -f lavfi -i "testsrc=size=176x144:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 4 \
   -c:v rv20 -b:v 200k -c:a ac3 -ac 2 "$out/rv20_ntsc_ac3.rm"
video rv20_12.5fps 176x144 12.5 rv20 100k
ff -f lavfi -i "testsrc=size=176x144:rate=0.5" -t 6 -c:v rv20 -b:v 100k "$out/rv20_0.5fps.rm"
ff -f lavfi -i "testsrc=size=176x144:rate=25" -t 1 -c:v rv20 -b:v 100k -f rm - >"$out/rv20_pipe.rm"
audio ac3_48k_stereo ac3 48000 2
audio ac3_48k_5.1 ac3 48000 6
audio ac3_32k_stereo ac3 32000 2
audio ac3_32k_5.1 ac3 32000 6 -b:a 192k
audio aac_44k_stereo aac 44100 2
audio aac_48k_mono aac 48000 1 -b:a 64k
# At 44.1 kHz AC-3 frames alternate between two sizes (834 and 836 bytes at 192 kbit/s), one
# to a packet, around the rounded size the header declares.
audio ac3_44k_stereo ac3 44100 2 -b:a 192k
audio ac3_44k_mono ac3 44100 1 -b:a 128k
audio ac3_44k_5.1 ac3 44100 6 -b:a 384k
# 14.4 as ffmpeg writes it: a coded frame size of 0 in the header.
audio ra144_8k real_144 8000 1
# Sound beside pictures, in one file: NAME SIZE RATE VCODEC VBITRATE ACODEC SAMPLE_RATE ABITRATE
both() {
    ff -f lavfi -i "testsrc=size=$2:rate=$3" -f lavfi -i "sine=frequency=440:sample_rate=$7" -t 1 \
       -c:v "$4" -b:v "$5" -c:a "$6" -ar "$7" -ac 2 -b:a "$8" "$out/$1.rm"
}
both rv20_ac3_44k 176x144 15 rv20 100k ac3 44100 128k

# RealVideo 3.0 and 4.0 streams of real pictures by rvenc (RMVB_RVENC names it; it runs with
# the same wrapper as rmwrite): slices, B pictures and a 720p stream of the common shape. Beside
# each, rvenc's reconstruction (NAME.recon) and ffmpeg's messages (NAME.warnings).
# NAME SOURCE SIZE SECONDS rvenc options...
rvenc() {
    local name="$1" source="$2" size="$3" seconds="$4"
    shift 4
    local spec="$source=size=$size:rate=25"
    case "$source" in *=*) spec="$source:size=$size:rate=25" ;; esac  # a source with options of its own
    ff -f lavfi -i "$spec" -t "$seconds" -f yuv4mpegpipe -pix_fmt yuv420p "$out/$name.y4m"
    "$runner" "$RMVB_RVENC" "$out/$name.y4m" "$out/$name.rm" --recon "$out/$name.recon" "$@" >/dev/null
    rm "$out/$name.y4m"
    # what ffmpeg says of the stream (only its notes of size changes are expected)
    ffmpeg -nostdin -hide_banner -threads 1 -v warning -i "$out/$name.rm" -f null - 2>"$out/$name.warnings"
}
if [ -n "${RMVB_RVENC:-}" ] && [ $# -gt 0 ]; then
    runner="$1"
    rvenc rvenc_rv40_176x144 testsrc2 176x144 1 --codec rv40 --gop 12
    rvenc rvenc_rv40_320x240_4slices_b testsrc2 320x240 1 --codec rv40 --slices 4 --bframes 1
    rvenc rvenc_rv30_176x144_b testsrc2 176x144 1 --codec rv30 --bframes 1 --gop 12
    rvenc rvenc_rv30_320x240_5slices testsrc2 320x240 1 --codec rv30 --slices 5
    # one macroblock wide: 3.0's vector prediction reads the column beside the picture
    rvenc rvenc_rv30_16x64_2slices testsrc2 16x64 1 --codec rv30 --slices 2
    rvenc rvenc_rv40_1280x720_8slices_b testsrc2 1280x720 0.4 --codec rv40 --slices 8 --bframes 2
    # a still picture: every P macroblock skipped, B pictures all direct
    rvenc rvenc_rv40_176x144_still_b smptebars 176x144 0.6 --codec rv40 --bframes 1
    # smooth pictures (plane prediction), two B pictures between references (direct mode weighted)
    rvenc rvenc_rv40_176x144_gradients_b gradients 176x144 0.6 --codec rv40 --bframes 2 --gop 8
    # smaller (a standard size, then one sent by the escape) and back
    rvenc rvenc_rv40_320x240_resize testsrc2 320x240 1 --codec rv40 --slices 3 --resize 8:160x120 --resize 14:200x152 \
        --resize 20:320x240
    rvenc rvenc_rv30_320x240_resize testsrc2 320x240 1 --codec rv30 --slices 4 --resize 6:176x144 --resize 13:240x180 \
        --resize 19:320x240
    # quantisers where the loop filters work (4.0 from 8 on, 3.0 from 11 on), on every picture
    # type and across slices (whose quantisers differ); a 4.0 picture larger than 176x144 filters
    # its luma less smoothly; cells of the game of life make intra macroblocks beside skipped ones
    rvenc rvenc_rv40_176x144_q20_4slices_b testsrc2 176x144 0.8 --codec rv40 --quant 20 --slices 4 --bframes 1 --gop 10
    rvenc rvenc_rv30_176x144_q15_2slices_b testsrc2 176x144 0.8 --codec rv30 --quant 15 --slices 2 --bframes 1 --gop 10
    rvenc rvenc_rv40_224x160_q24_resize life=seed=1 224x160 0.6 --codec rv40 --quant 24 --slices 3 --resize 8:176x144
fi

if [ $# -gt 0 ]; then
    for kind in rv30 rv40 cook cook_js cook_5.1 atrc atrc_js sipr sipr_1 sipr_2 sipr_3 28_8 28_8_12; do
        "$@" "$out/kind_$kind.rm" --kind "$kind" >/dev/null
    done
fi

for file in "$out"/*.rm; do
    name="${file%.rm}"
    : >"$name.probe"
    for index in $(ffprobe -v error -show_entries stream=index -of csv=p=0 "$file"); do
        ffprobe -v fatal -select_streams "$index" -show_streams -show_data "$file" >"$name.streams"
        {
            printf 'stream=%s\n' "$index"
            grep -E '^(codec_type|codec_name|width|height|sample_rate|channels)=' "$name.streams"
            # extradata: the hex dump's middle columns, joined
            printf 'extradata=%s\n' "$(sed -n '/^extradata=/,/^[a-z_]*=/p' "$name.streams" |
                grep -E '^[0-9a-f]{8}:' | cut -c11-50 | tr -d ' \n')"
        } >>"$name.probe"
        rm "$name.streams"
    done
    if ffprobe -v error -select_streams v -show_entries stream=index -of csv=p=0 "$file" | grep -q .; then
        # every picture at its own size (ffmpeg's command line would scale them to the first one)
        ff -i "$file" -map 0:v -fps_mode passthrough -autoscale 0 -f rawvideo -pix_fmt yuv420p "$name.yuv"
        # each picture's time in seconds and its size, in display order: "TIME,WIDTH,HEIGHT" lines
        ffprobe -v fatal -select_streams v -show_entries frame=pts_time,width,height -of csv=p=0 "$file" >"$name.times"
    fi
    if ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 "$file" | grep -q .; then
        ff -i "$file" -map 0:a -f s16le "$name.pcm"
    fi
done

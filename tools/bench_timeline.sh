#!/usr/bin/env bash
# SPDX-License-Identifier: LGPL-2.1-or-later
# Figures for the outputs' timeline of `rmhost decode` (through the plug-in and the open codec
# libraries, under Wine):
#  - ten minutes of 29.97 fps video (176x144 RV20) with AC-3 sound, as ffmpeg writes it (the
#    frame rate stored as 29): how long the Y4M and the WAV last, and their difference;
#  - a 2 s file (320x240 RV20 at 25 fps with AC-3) and the small RV40 file rmwrite writes, intact
#    and with damaged fields (frame rate 4096 and 65535, one packet time moved from 1 s to 55 s):
#    output bytes against the intact file's, and the exit status.
# Usage: tools/bench_timeline.sh   (RMVB_BUILD_DIR picks the 32-bit build folder; the build and
# its fixtures must be there: tools/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${RMVB_BUILD_DIR:-$root/build}"
work="$build/bench-timeline"
# shellcheck source=tools/wine_session.sh
. "$root/tools/wine_session.sh"
wine_session_start "$build"
mkdir -p "$work"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 "$@"; }
win() { winepath -w "$1"; }

# decode IN [OUTPUT OPTIONS...]: sets status; the outputs go to $work/out.*
decode() {
    local input="$1"
    shift
    rm -f "$work"/out.*
    status=0
    "$build/wine-run.sh" "$build/bin/rmhost.exe" decode "$(win "$input")" --codecs "$(win "$build/codecs")" --quiet "$@" \
        >"$work/summary.txt" 2>"$work/messages.txt" || status=$?
}

# Seconds a Y4M lasts (frames over its header's rate) and a WAV lasts (data bytes over its rate).
y4m_seconds() {
    python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
header = data[:data.index(b'\n')].split()
w, h = (int(t[1:]) for t in header if t[:1] in (b'W', b'H'))
num, den = (int(x) for x in next(t for t in header if t[:1] == b'F')[1:].split(b':'))
frames = (len(data) - data.index(b'\n') - 1) // (6 + w * h * 3 // 2)
print(f"{frames * den / num:.3f} s ({frames} pictures at {num}:{den})")
EOF
}
wav_seconds() {
    python3 -c "
import struct, sys
d = open(sys.argv[1], 'rb').read()
rate, = struct.unpack('<I', d[24:28]); align, = struct.unpack('<H', d[32:34])
print(f'{(len(d) - 44) / align / rate:.3f} s')" "$1"
}

echo "== ten minutes at 29.97 fps with AC-3 (ffmpeg stores the rate as 29)"
ten="$work/ten_minutes.rm"
[ -f "$ten" ] || ff -f lavfi -i "testsrc=size=176x144:rate=30000/1001" -f lavfi -i "sine=frequency=440:sample_rate=48000" \
    -t 600 -c:v rv20 -b:v 100k -c:a ac3 -ac 2 "$ten"
decode "$ten" --video "$(win "$work/out.y4m")" --audio "$(win "$work/out.wav")"
grep '^video' "$work/summary.txt"
echo "exit $status; Y4M $(y4m_seconds "$work/out.y4m"), WAV $(wav_seconds "$work/out.wav")"

# damage NAME IN OUT: a copy of IN with one field damaged.
damage() {
    python3 - "$1" "$2" "$3" <<'EOF'
import struct, sys
name, src, dst = sys.argv[1:]
b = bytearray(open(src, 'rb').read())
vido = b.index(b'VIDO')
if name.startswith('rate'):
    b[vido + 18:vido + 22] = struct.pack('>I', int(name[4:]) << 16)
elif name == 'time':
    # The middle video packet whose frame takes its time (at 1 s in the 2 s file) moves 54 s later.
    at, video = b.index(b'DATA') + 18, []
    while at + 12 <= len(b):
        version, length, stream, time = struct.unpack('>HHHI', b[at:at + 10])
        if version > 1 or length < 12:
            break
        if stream == 0 and b[at + 12] >> 6 != 3:  # a frame that takes the packet's time
            video.append(at)
        at += length
    middle = video[len(video) // 2]
    time, = struct.unpack('>I', b[middle + 6:middle + 10])
    b[middle + 6:middle + 10] = struct.pack('>I', time + 54000)
    print(f"packet at offset {middle}: {time} ms moved to {time + 54000} ms")
open(dst, 'wb').write(b)
EOF
}

two="$work/two_seconds.rm"
[ -f "$two" ] || ff -f lavfi -i "testsrc=size=320x240:rate=25" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 2 \
    -c:v rv20 -b:v 800k -c:a ac3 -ac 2 "$two"
for file in "$two" "$build/bin/real_files/kind_rv40.rm"; do
    echo "== $(basename "$file"), $(stat -c %s "$file") bytes"
    decode "$file" --video "$(win "$work/out.y4m")"
    intact=$(stat -c %s "$work/out.y4m")
    echo "intact: exit $status, Y4M $intact bytes"
    for shape in rate4096 rate65535 time; do
        damage "$shape" "$file" "$work/damaged.rm"
        decode "$work/damaged.rm" --video "$(win "$work/out.y4m")"
        bytes=$(stat -c %s "$work/out.y4m" 2>/dev/null || echo 0)
        echo "$shape: exit $status, Y4M $bytes bytes ($(echo "scale=3; $bytes / $intact" | bc) of the intact file's)"
    done
done
wine_session_stop

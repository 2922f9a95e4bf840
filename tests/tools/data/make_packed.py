#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""rv20_packed.rm from rv20_144.rm: the same headers and audio packets, and the same RV20
frames carried three to a packet as whole-frame pieces (type 3), each piece with its frame's
own time, the packet with the time of its first frame. ffmpeg's muxer never writes this layout;
ffmpeg's demuxer reads it (see README.md for what it gives each frame).

    python3 make_packed.py rv20_144.rm rv20_packed.rm"""
import struct
import sys


def chunks(data):
    at = 0
    while at + 10 <= len(data):
        fourcc, size = data[at:at + 4], struct.unpack(">I", data[at + 4:at + 8])[0]
        yield fourcc, at, min(size, len(data) - at)
        at += size


def var(value):
    if value < 0x4000:
        return struct.pack(">H", 0x4000 | value)
    return struct.pack(">HH", value >> 16, value & 0xFFFF)


def read_var(b, at):
    w = struct.unpack(">H", b[at:at + 2])[0]
    if w & 0x4000:
        return w & 0x3FFF, at + 2
    return ((w & 0x3FFF) << 16) | struct.unpack(">H", b[at + 2:at + 4])[0], at + 4


def main():
    data = open(sys.argv[1], "rb").read()
    headers, packets = b"", []
    for fourcc, at, size in chunks(data):
        if fourcc != b"DATA":
            headers += data[at:at + size]
            continue
        count = struct.unpack(">I", data[at + 10:at + 14])[0]
        pos = at + 18
        for _ in range(count):
            _, length, stream, time_ms, _, flags = struct.unpack(">HHHIBB", data[pos:pos + 12])
            packets.append((stream, time_ms, flags, data[pos + 12:pos + length]))
            pos += length
    out, group = [], []

    def flush():
        if group:
            payload = b"".join(bytes([0xC0]) + var(len(f)) + var(t) + bytes([s]) + f for t, s, f in group)
            out.append((0, group[0][0], 2, payload))
            group.clear()

    for stream, time_ms, flags, payload in packets:
        if stream != 0:
            out.append((stream, time_ms, flags, payload))
            continue
        assert payload[0] >> 6 == 2, "ffmpeg writes each frame as one last fragment"
        total, at = read_var(payload, 2)
        size, at = read_var(payload, at)
        group.append((time_ms, payload[at], payload[at + 1:at + 1 + size]))
        if len(group) == 3:
            flush()
    flush()
    # Audio and video by time, video first at equal times, as the muxer orders them.
    out.sort(key=lambda p: (p[1], p[0]))
    body = b"".join(struct.pack(">HHHIBB", 0, 12 + len(p), s, t, 0, f) + p for s, t, f, p in out)
    data_chunk = b"DATA" + struct.pack(">IHII", 18 + len(body), 0, len(out), 0) + body
    open(sys.argv[2], "wb").write(headers + data_chunk)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Crafted RealMedia files for the reader: frames declared huge whose fragments never cover
them, and damaged packet lists. They are the reader fuzzer's regression seeds (written small
into corpus/) and, at full size, the inputs of the memory and time measurements:

    python3 make_crafted.py OUT_FOLDER [--full]

--full writes the files of the measurements: 1,500 and 10,000 pairs of packets, each pair
the first fragment of a frame declared at 64 MiB (past what a frame can be) or at 8 MiB (the
most its 128 fragments can carry) and an empty last fragment; and one frame of 128 fragments
of 65,000 bytes, about the largest a file can deliver.
The stream header is the sample writer's, so the demo's sample codec opens it."""
import os
import struct
import sys


def chunk(fourcc, body, version=0):
    return fourcc + struct.pack(">IH", 10 + len(body), version) + body


def var(value):
    if value < 0x4000:
        return struct.pack(">H", 0x4000 | value)
    return struct.pack(">HH", value >> 16, value & 0xFFFF)


def video_header(width=320, height=240, fps=10):
    return struct.pack(">I", 34) + b"VIDORV40" + struct.pack(">HHHHHIII", width, height, 12, 0, 0, fps << 16, 0,
                                                             0x40000000)


def packet(stream, time_ms, payload, keyframe=True):
    return struct.pack(">HHHIBB", 0, 12 + len(payload), stream, time_ms, 0, 2 if keyframe else 0) + payload


def rm_file(packets, declared_packets=None, streams=((0, b"video/x-pn-realvideo", video_header()),)):
    body = b"".join(packets)
    count = len(packets) if declared_packets is None else declared_packets
    out = chunk(b".RMF", struct.pack(">II", 0, 2 + len(streams)))
    prop = struct.pack(">IIIIIIIIIHH", 0, 0, 0, 0, count, 1000, 0, 0, 0, len(streams), 0)
    out += chunk(b"PROP", prop)
    for number, mime, header in streams:
        mdpr = struct.pack(">HIIIIIII", number, 0, 0, 0, 0, 0, 0, 1000) + b"\x00" + bytes([len(mime)]) + mime
        mdpr += struct.pack(">I", len(header)) + header
        out += chunk(b"MDPR", mdpr)
    out += chunk(b"DATA", struct.pack(">II", count, 0) + body)
    return out


def huge_fragments(pairs, total):
    """Each pair: fragment 1 of a frame of `total` bytes carrying 2 bytes, then its last
    fragment, empty: no frame is ever complete."""
    packets = []
    for i in range(pairs):
        seq = i & 0xFF
        first = bytes([0x00, 0x81]) + var(total) + var(0) + bytes([seq]) + b"\xAB\xCD"
        last = bytes([0x80, 0x82]) + var(total) + var(0) + bytes([seq])
        packets.append(packet(0, i * 40, first))
        packets.append(packet(0, i * 40, last, keyframe=False))
    return rm_file(packets)


def big_frame(fragments=128, piece=65000):
    """One frame of fragments x piece bytes, the most fragments a frame can have (numbers have
    7 bits, 1 starts a frame): about the largest frame a file can really deliver."""
    total = fragments * piece
    packets = []
    for n in range(1, fragments + 1):
        last = n == fragments
        head = bytes([(0x80 if last else 0x00) | 0x3F, 0x80 | (n & 0x7F)]) + var(total)
        head += var(piece if last else (n - 1) * piece) + b"\x00"
        packets.append(packet(0, 0, head + bytes([n & 0xFF]) * piece, keyframe=n == 1))
    return rm_file(packets)


def whole(seq, data):
    return bytes([0x40, seq]) + data


def small_files():
    frames = [packet(0, 100 * i, whole(i, bytes(range(i, i + 40)))) for i in range(6)]
    files = {"six_whole_frames": rm_file(frames)}
    garbage = bytes((0x5A + 13 * i) & 0xFF for i in range(37))
    files["garbage_between_packets"] = rm_file(frames[:3] + [garbage] + frames[3:], declared_packets=6)
    files["unknown_stream_packet"] = rm_file(frames[:2] + [packet(7, 200, b"xyz")] + frames[2:], declared_packets=7)
    files["cut_inside_a_packet"] = rm_file(frames)[:-25]
    short = bytearray(frames[2])
    short[2:4] = struct.pack(">H", 5)
    files["length_below_header"] = rm_file(frames[:2] + [bytes(short)] + frames[3:])
    packed = bytes([0xC0]) + var(4) + var(200) + b"\x00" + b"abcd" + bytes([0xC0]) + var(3) + var(240) + b"\x01" + b"efg"
    files["packed_frames_own_times"] = rm_file([packet(0, 200, packed)])
    middle_lost = [packet(0, 0, bytes([0x02, 0x81]) + var(30) + var(0) + b"\x05" + b"A" * 10),
                   packet(0, 0, bytes([0x82, 0x83]) + var(30) + var(10) + b"\x05" + b"C" * 10)]
    files["middle_fragment_lost"] = rm_file(middle_lost)
    files["huge_fragments_small"] = huge_fragments(8, 0x3FFFFFF)
    files["huge_fragments_held"] = huge_fragments(8, 128 * 0xFFFF)
    return files


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    if "--full" in sys.argv:
        for name, total in (("64M", 0x3FFFFFF), ("8M", 128 * 0xFFFF)):
            for pairs in (1500, 10000):
                with open(os.path.join(out, "huge_%s_%d.rm" % (name, pairs)), "wb") as f:
                    f.write(huge_fragments(pairs, total))
        with open(os.path.join(out, "big_frame.rm"), "wb") as f:
            f.write(big_frame())
        return
    for name, data in small_files().items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

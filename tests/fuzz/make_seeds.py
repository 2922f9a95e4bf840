#!/usr/bin/env python3
# SPDX-License-Identifier: LGPL-2.1-or-later
"""Writes the fuzz targets' seed corpora (tests/fuzz/<target>/corpus). Each seed is the byte
stream a target reads front to back (tests/fuzz/fuzz_support.h): one ordinary stream or picture
per seed, plus the bad inputs worth starting from. Run again after changing a target's input
layout; the fuzzers also read any regression inputs kept beside these seeds."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(v): return struct.pack('<B', v & 0xFF)
def u16(v): return struct.pack('<H', v & 0xFFFF)
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def i64(v): return struct.pack('<q', v)


def write(target, name, data):
    folder = os.path.join(HERE, target, 'corpus')
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


# ---- video: see RunStream in fuzz_video.cpp for the order of the fields
VIDEO_FOURCCS = {'RV10': 0, 'RV20': 1, 'RV30': 2, 'RV40': 3, 'RV41': 4}
RATE_25, RATE_NAN, RATE_2997 = 8, 0, 9


def video_header(coded_fourcc, width, height, sub_format=0, version=0x40000000, extra=b''):
    h = struct.pack('>I', 34 + len(extra)) + b'VIDO' + coded_fourcc.encode()
    h += struct.pack('>HHHII', width, height, 12, 0, 0) + struct.pack('>II', sub_format, version)
    return h + extra


def declared_size(width, height):
    if width < 48 and height < 48:
        return u8(0) + u8(width + 2) + u8(height + 2)             # small streams
    if width < 256 and height < 256:
        return u8(220) + u16(width + 2) + u16(height + 2)         # medium
    return u8(250) + u32(width) + u32(height)                     # large (rare)


def video_stream(fourcc, width, height, header, packets, rate=RATE_25, names=0x01, size_list=False, config_mode=2):
    s = u8(VIDEO_FOURCCS[fourcc]) + declared_size(width, height) + u8(rate)
    s += u8(names)                       # preferred name in the application folder, RV20 names
    # A header of its own length; a config mode of 240 or more keeps large coded and listed sizes.
    s += u8(config_mode) + u8(len(header)) + header
    s += u8(0)                           # Init: status 0, stores an instance
    if size_list:
        s += u8(0)                       # CustomMessage: status 0
    for packet in packets:
        s += packet
    return s


def video_packet(payload, segments=1, decoded_pick=0, op=0, time=None):
    body = u8(segments - 1) + b'\x11' * (8 * segments) + payload
    p = u8(op | (8 if time is not None else 0))
    p += (u8(len(body)) if len(body) < 192 else u8(200) + u16(len(body))) + body
    if time is not None:
        p += i64(time)
    p += u8(1)                                   # flags: sync
    # status 0, picture, echo time, the announced size of that index (64 on), fill
    p += u8(0) + u8(0) + u8(0) + u8(64 + decoded_pick) + u8(0x40)
    return p


FLUSH = u8(210)


def make_video():
    rv40 = video_header('RV40', 320, 240)
    write('video', 'rv40_three_pictures', video_stream('RV40', 320, 240, rv40,
          [video_packet(b'\x01' * 40), video_packet(b'\x02' * 60, segments=2), FLUSH, video_packet(b'\x03' * 10)],
          config_mode=242))
    rv40_small = video_header('RV40', 32, 24)
    write('video', 'rv40_small_pictures', video_stream('RV40', 40, 30, rv40_small,
          [video_packet(b'\x01' * 40), video_packet(b'\x02' * 60, segments=2), FLUSH, video_packet(b'\x03' * 10)]))
    # RV30 with a size list of three pairs: pictures at the coded size and at 4 x (88, 72).
    rv30 = video_header('RV30', 352, 288, sub_format=2 << 16, version=0x20200002, extra=bytes([88, 72, 44, 36]))
    write('video', 'rv30_size_list_rescaled', video_stream('RV30', 320, 240, rv30,
          [video_packet(b'\x05' * 30, decoded_pick=0), video_packet(b'\x06' * 30, decoded_pick=1),
           video_packet(b'\x07' * 30, decoded_pick=2)], size_list=True, config_mode=242))
    # A small RV30 stream whose size list announces a larger and a smaller picture.
    rv30_small = video_header('RV30', 48, 32, sub_format=2 << 16, version=0x20200002, extra=bytes([16, 12, 8, 6]))
    write('video', 'rv30_small_size_list', video_stream('RV30', 48, 32, rv30_small,
          [video_packet(b'\x05' * 30, decoded_pick=1), video_packet(b'\x06' * 30, decoded_pick=2),
           video_packet(b'\x07' * 30, decoded_pick=0)], size_list=True))
    rv20 = video_header('RV20', 176, 144)
    write('video', 'rv20_rv40_names_2997', video_stream('RV20', 176, 144, rv20,
          [video_packet(b'\x08' * 20, time=-15999)], rate=RATE_2997, names=0x41, config_mode=242))
    write('video', 'nan_rate_short_packet', video_stream('RV41', 64, 48, video_header('RV41', 64, 48),
          [u8(0) + u8(3) + b'\x05\x00\x00' + u8(0), video_packet(b'')], rate=RATE_NAN))
    # Declared size of zero, then one whose buffers would not fit in 32 bits.
    write('video', 'declared_zero', u8(3) + u8(0) + u8(2) + u8(44) + u8(8) + u8(1) + u8(2) + u8(34) + rv40)
    write('video', 'declared_overflow', u8(3) + u8(250) + u32(70000) + u32(70000) + u8(8) + u8(1) + u8(2) + u8(34) + rv40)


# ---- rescaler: see LLVMFuzzerTestOneInput in fuzz_rescaler.cpp for the order of the fields
LEVELS = {'c': 0, 'sse2': 1, 'ssse3': 3, 'avx2': 5}


def rescale_seed(level, sw, sh, dw, dh, reserve=None, flip=None):
    big = max(sw, sh, dw, dh)
    level = LEVELS[level]
    if big <= 48:
        s = u8(level) + u8(0) + u8(sw) + u8(sh) + u8(dw) + u8(dh)        # small pictures
    elif big <= 160:
        s = u8(level) + u8(245) + u16(sw) + u16(sh) + u16(dw) + u16(dh)  # ordinary sides
    else:
        s = u8(level) + u8(254) + u16(sw) + u16(sh) + u16(dw) + u16(dh)  # long lines
    options = (0x03 if reserve else 0) | (0x0C if flip else 0)
    s += u8(options)
    if reserve:
        s += u16(reserve[0]) + u16(reserve[1])
    if flip:
        s += u32(flip[0]) + u8(flip[1])
    return s + u8(17)  # the fill; the picture bytes follow that pattern


def make_rescaler():
    for level, sizes, reserve, flip in [
            ('avx2', (2, 2, 4, 4), None, None), ('c', (4, 2, 4, 4), None, (3, 0x55)),
            ('avx2', (88, 72, 176, 144), (200, 150), None), ('ssse3', (35, 19, 64, 48), None, (100, 7)),
            ('sse2', (128, 96, 64, 48), None, None), ('avx2', (40, 30, 17, 90), None, None),
            ('ssse3', (64, 48, 65, 48), (64, 48), None), ('sse2', (88, 72, 44, 36), None, (500, 9)),
            ('avx2', (90, 50, 45, 25), None, None), ('c', (8, 1, 4, 1), None, None), ('avx2', (1, 5, 7, 1), None, None),
            ('ssse3', (3, 3, 2, 7), None, None), ('avx2', (640, 4, 1280, 2), None, None),
            ('sse2', (33, 17, 64, 34), None, None), ('ssse3', (62, 40, 20, 60), None, None)]:
        write('rescaler', 'rescale_%dx%d_to_%dx%d' % sizes, rescale_seed(level, *sizes, reserve=reserve, flip=flip))


# ---- audio: see RunStream in fuzz_audio.cpp for the order of the fields
AUDIO_FOURCCS = {'14_4': 0, '28_8': 1, 'ATRC': 2, 'COOK': 3, 'DNET': 4, 'SIPR': 5, 'RAAC': 6, 'RACP': 7}
OPEN_INIT_FLAVOR = u8(0) + u8(0) + u8(0) + u8(0)  # RAOpenCodec2, RAOpenCodec, RAInitDecoder, RASetFlavor: 0


def ra_header(version, frame_size, rows, sub_packet_mode, codec_data=b'\x01\x02\x03', lead=0):
    h = u8(lead) + u8(0 if version == 4 else (120 if version == 5 else 240))
    if version not in (4, 5):
        h += u16(version)
    h += u8(0) + u16(frame_size) + u8(rows)        # geometry: frame size, rows
    h += u8(sub_packet_mode) + u8(4) + u8(4)       # sub-packet size rule, two texts of 4
    h += u8(len(codec_data)) + codec_data + u8(0)  # codec data, stated length as given
    h += b'\x0b' * lead + u16(3) + u8(0)          # stray bytes, flavor, no cut
    return h


def audio_stream(fourcc, header_or_config, packets, pcm_mode=3, aac=False, config_mode=2):
    s = u8(AUDIO_FOURCCS[fourcc]) + u8(pcm_mode) + u8(0) + u8(1)  # complete library, app folder
    s += u8(config_mode)
    if aac:
        s += u8(len(header_or_config)) + header_or_config
    else:
        s += header_or_config
    return s + OPEN_INIT_FLAVOR + b''.join(packets)


def audio_packet(length_mode, payload, sync=False, decodes=0, explicit_length=None):
    op = 1 if sync else 0
    p = u8(op) + u8(length_mode)
    if explicit_length is not None:
        p += u16(explicit_length)
    p += payload
    for i in range(decodes):  # RADecode answers: a block of 1 + n bytes
        p += u8(0) + u16(100 + 7 * i) + u8(0x30 + i)
    return p


def make_audio():
    rows = [audio_packet(0, bytes([i]) * 100, sync=(i == 0), decodes=(4 if i == 3 else 0)) for i in range(4)]
    write('audio', 'cook_v4_deinterleaved', audio_stream('COOK', ra_header(4, 100, 4, 1), rows + rows))
    atrc = [audio_packet(0, bytes([0x40 + i]) * 93, sync=(i == 0), decodes=(3 if i == 2 else 0)) for i in range(3)]
    write('audio', 'atrc_v5', audio_stream('ATRC', ra_header(5, 93, 3, 0, lead=3), atrc))
    sipr = [audio_packet(0, bytes(range(16)), sync=(i == 0), decodes=(6 if i == 5 else 0)) for i in range(6)]
    write('audio', 'sipr_v5_96', audio_stream('SIPR', ra_header(5, 16, 6, 0), sipr, pcm_mode=0))
    plain = [audio_packet(0, bytes([i]) * 20, sync=True, decodes=1) for i in range(3)]
    write('audio', '14_4_single_row', audio_stream('14_4', ra_header(4, 20, 1, 0), plain, pcm_mode=0))
    aac = [audio_packet(130, b'\x21' * 100, explicit_length=100, decodes=1),
           audio_packet(240, b'\x22' * 12000, explicit_length=12000, decodes=1)]
    write('audio', 'raac_growth', audio_stream('RAAC', b'\x12\x10', aac, pcm_mode=4, aac=True))
    write('audio', 'racp_no_config', audio_stream('RACP', b'', aac, pcm_mode=4, aac=True, config_mode=0))
    write('audio', 'capacity_overflow', u8(3) + u8(230) + u32(1 << 30) + u32(4) + u32(16) + u8(0) + u8(1) + u8(2))
    write('audio', 'header_version_3', audio_stream('COOK', ra_header(3, 100, 4, 1), rows))
    # config mode 2 (mod 29): a configuration size of INT32_MIN + 3
    write('audio', 'size_near_int32_min', audio_stream('SIPR', ra_header(5, 16, 6, 0), rows, config_mode=31))


if __name__ == '__main__':
    make_video()
    make_rescaler()
    make_audio()

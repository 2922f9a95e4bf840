// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/audio/ra_stream_setup.h"

#include <climits>

#include "codecapi/audio_stream_header.h"
#include "common/big_endian.h"
#include "common/fourcc.h"

namespace opencodecs {
namespace {

// Derives from the fourcc, init record and flavor how libavcodec is set up and how host frames are
// cut into packets. RaSetupFor fills the common fields and refuses unusable records, then the case
// for the codec adjusts them. For RAAC it calls AacSetup, which uses InterleaverOf to decide
// whether packets carry access-unit sections. Extradata is not copied: it points into the record's
// codec data, which has to stay alive while the setup is used.
constexpr int kSiprFrameBytes[kSiprFlavors] = {29, 19, 37, 20};

}  // namespace

AVCodecID RaDecoderFor(uint32_t libraryFourcc) {
    switch (libraryFourcc) {
        case fourcc::A14_4: return AV_CODEC_ID_RA_144;
        case fourcc::A28_8: return AV_CODEC_ID_RA_288;
        case fourcc::ATRC: return AV_CODEC_ID_ATRAC3;
        case fourcc::COOK: return AV_CODEC_ID_COOK;
        case fourcc::DNET: return AV_CODEC_ID_AC3;
        case fourcc::SIPR: return AV_CODEC_ID_SIPR;
        case fourcc::RAAC: return AV_CODEC_ID_AAC;
        default: return AV_CODEC_ID_NONE;
    }
}

uint32_t InterleaverOf(const uint8_t* config, size_t size) {
    if (size > size_t(INT_MAX)) return 0;
    const int32_t start = FindAudioHeader(config, int32_t(size));
    // The header may begin behind other bytes, so the offsets below count from its start and the
    // bounds from what remains after it.
    if (start < 0 || size - size_t(start) < kAudioHeaderBytes) return 0;
    const uint8_t* header = config + start;
    const size_t remaining = size - size_t(start);
    BigEndianReader fields(header, remaining);
    const uint32_t version = fields.U16(16);
    size_t at = 0;
    // Version 5 has the id at a fixed place. In version 4 it is a text behind a length byte, so
    // the byte at 56 has to be 4 for four characters to follow at 57.
    if (version == 5) {
        at = 62;
    } else if (version == 4 && fields.Has(56, 1) && fields.U8(56) == 4) {
        at = 57;
    } else {
        return 0;
    }
    if (!fields.Has(at, 4)) return 0;
    return MakeFourcc(char(header[at]), char(header[at + 1]), char(header[at + 2]), char(header[at + 3]));
}

void AacSetup(const uint8_t* codecData, size_t size, RaDecoderSetup& setup) {
    setup.extradata = nullptr;
    setup.extradataSize = 0;
    // These values stand when the codec data is too short to hold a prefix byte and at least one
    // configuration byte.
    setup.accessUnits = true;
    if (codecData == nullptr || size < 2 || size > size_t(INT_MAX)) return;
    const uint8_t* config = codecData + 1;
    const size_t configSize = size - 1;
    const AudioConfigParse parse = ParseAudioConfig(config, int32_t(configSize));
    if (!parse.ok) {
        setup.extradata = config;
        setup.extradataSize = configSize;
        return;
    }
    const uint32_t interleaver = InterleaverOf(config, configSize);
    setup.accessUnits = interleaver == MakeFourcc('v', 'b', 'r', 'f') || interleaver == MakeFourcc('v', 'b', 'r', 's');
    // The type byte is dropped, so a length of 3 gives 2 bytes of extradata; with a length of 0 or
    // 1 nothing would remain and the extradata stays null.
    if (parse.codecData.length >= 2) {
        setup.extradata = parse.codecData.data + 1;
        setup.extradataSize = parse.codecData.length - 1;
    }
}

bool RaSetupFor(uint32_t libraryFourcc, const AudioInitRecord& record, uint32_t flavor, RaDecoderSetup& setup) {
    // RaCodec passes the same setup at each open, so it is cleared first; otherwise fields that a
    // case leaves alone, such as packetSize, would keep old values.
    setup = RaDecoderSetup{};
    setup.decoder = RaDecoderFor(libraryFourcc);
    setup.sampleRate = int(record.sampleRate);
    setup.channels = record.channels;
    // The setup has int fields, so larger values are refused. After a false return the setup is
    // partly filled and not meant for use.
    if (setup.decoder == AV_CODEC_ID_NONE || record.sampleRate == 0 || record.sampleRate > INT_MAX ||
        record.channels == 0 || record.codedFrameSize > uint32_t(INT_MAX)) {
        return false;
    }
    const size_t codecDataSize = record.codecData != nullptr ? record.codecDataLength : 0;
    setup.blockAlign = int(record.codedFrameSize);
    setup.extradata = codecDataSize != 0 ? record.codecData : nullptr;
    setup.extradataSize = codecDataSize;
    switch (libraryFourcc) {
        case fourcc::COOK:
        case fourcc::ATRC:
            // A size of 0 would mean "whole frame" in packetSize, and a sub-packet larger than the
            // coded frame could not be cut from it.
            if (record.subPacketSize == 0 || record.subPacketSize > record.codedFrameSize) return false;
            setup.blockAlign = int(record.subPacketSize);
            setup.packetSize = record.subPacketSize;
            return true;
        case fourcc::SIPR:
            // Keeps the index inside the table; flavor 2, for example, gives a block_align of 37.
            if (flavor >= kSiprFlavors) return false;
            setup.blockAlign = kSiprFrameBytes[flavor];
            return true;
        case fourcc::DNET:
            setup.swapWords = true;
            setup.extradata = nullptr;
            setup.extradataSize = 0;
            return true;
        case fourcc::RAAC:
            setup.blockAlign = 0;
            AacSetup(record.codecData, codecDataSize, setup);
            return true;
        default:  // 14.4 and 28.8 read no codec data
            setup.extradata = nullptr;
            setup.extradataSize = 0;
            return true;
    }
}

}  // namespace opencodecs

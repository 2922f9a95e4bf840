// SPDX-License-Identifier: LGPL-2.1-or-later
// What each open codec library sets libavcodec up with, from the records the plug-in builds of a
// real file's stream header, against what ffmpeg's demuxer reports of the same file: the
// decoder, the extradata, the picture size or the rate and channels. Every file of the table,
// the kinds ffmpeg cannot write among them.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "audio/known_frame_size.h"
#include "codecapi/audio_stream_header.h"
#include "opencodecs/audio/ra_stream_setup.h"
#include "opencodecs/video/rv_stream_setup.h"
#include "common/fourcc.h"
#include "tests/real_files/real_files.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "video/video_stream_header.h"

namespace {

using realfiles::kRealFiles;
using realfiles::RealFile;

std::string Hex(const uint8_t* bytes, size_t size) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

// The plug-in's records for a video stream header: the init record and, where the stream
// announces more sizes, the size list message, as the library receives them.
void CheckVideoSetup(const std::vector<uint8_t>& config, const std::map<std::string, std::string>& probe) {
    const VideoHeaderCopy copy = MakeVideoHeaderCopy(config.data(), int32_t(config.size()));
    const VideoStreamHeader header = ReadVideoStreamHeader(copy);
    opencodecs::RvStreamSetup setup(BuildVideoInitRecord(header));
    if (NeedsSizeListMessage(header)) {
        const uint32_t pairs = SizeListPairCount(header.subFormat);
        uint32_t sizes[2 * kMaxSizeListPairs];
        FillSizeList(copy, header, pairs, sizes);
        ASSERT_TRUE(setup.TakeSizeList(pairs, sizes));
    }
    EXPECT_EQ(avcodec_get_name(setup.Decoder()), probe.at("codec_name"));
    EXPECT_EQ(Hex(setup.Extradata(), setup.ExtradataSize()), probe.at("extradata"));
    EXPECT_EQ(std::to_string(setup.CodedWidth()), probe.at("width"));
    EXPECT_EQ(std::to_string(setup.CodedHeight()), probe.at("height"));
}

// The plug-in's init record for an audio stream header, as its codec set-up fills it.
void CheckAudioSetup(const rm::AudioHeader& stream, const std::vector<uint8_t>& config,
                     const std::map<std::string, std::string>& probe) {
    AudioInitRecord record{};
    record.sampleRate = stream.sampleRate;
    record.bitsPerSample = 16;
    record.channels = stream.channels;
    record.fixedHundred = kInitRecordFixedValue;
    std::vector<uint8_t> aacCodecData;
    uint16_t flavor = 0;
    const bool aac = stream.IsAacFamily();
    if (aac) {
        aacCodecData.push_back(2);  // the prefix the plug-in puts before the host's bytes
        aacCodecData.insert(aacCodecData.end(), config.begin(), config.end());
        record.codecDataLength = uint32_t(aacCodecData.size());
        record.codecData = aacCodecData.data();
    } else {
        const AudioConfigParse parse = ParseAudioConfig(config.data(), int32_t(config.size()));
        ASSERT_TRUE(parse.ok);
        const AudioStreamHeader header = WithKnownFrameSize(stream.codecFourcc, parse.header);
        record.subPacketSize = header.subPacketSize;
        record.codedFrameSize = uint32_t(header.codedFrameSize);
        record.codecDataLength = parse.codecData.length;
        record.codecData = parse.codecData.data;
        flavor = header.flavor;
    }
    const uint32_t library = stream.codecFourcc == fourcc::RACP ? fourcc::RAAC : stream.codecFourcc;
    opencodecs::RaDecoderSetup setup{};
    ASSERT_TRUE(opencodecs::RaSetupFor(library, record, flavor, setup));
    EXPECT_EQ(avcodec_get_name(setup.decoder), probe.at("codec_name"));
    EXPECT_EQ(Hex(setup.extradata, setup.extradataSize), probe.at("extradata"));
    EXPECT_EQ(std::to_string(setup.sampleRate), probe.at("sample_rate"));
    EXPECT_EQ(std::to_string(setup.channels), probe.at("channels"));
}

class StreamSetupTest : public ::testing::TestWithParam<RealFile> {};

TEST_P(StreamSetupTest, AsFfmpegsDemuxerSetsItsDecoderUp) {
    const RealFile& file = GetParam();
    const rm::RmFile rm = rm::RmFile::OpenPath(realfiles::FixturePath(file, ".rm"));
    ASSERT_EQ(rm.Streams().size(), size_t(file.video) + size_t(file.audio));
    for (const rm::MediaProperties& stream : rm.Streams()) {
        const bool video = rm::KindOf(stream) == rm::StreamKind::Video;
        const std::map<std::string, std::string> probe = realfiles::ReadProbe(file, video ? "video" : "audio");
        ASSERT_FALSE(probe.empty());
        const std::vector<uint8_t> config = rm::CodecHeaderOf(stream);
        if (video) {
            CheckVideoSetup(config, probe);
        } else {
            CheckAudioSetup(rm::ParseAudioHeader(config), config, probe);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, StreamSetupTest, ::testing::ValuesIn(kRealFiles),
                         [](const ::testing::TestParamInfo<RealFile>& info) { return realfiles::CaseName(info.param); });

}  // namespace

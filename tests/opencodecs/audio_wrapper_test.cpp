// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio libraries' own logic: splitting AAC packets into access units, swapping DNET words
// back, the decoder set-up each fourcc gets, and turning decoded samples into the declared PCM.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "opencodecs/audio/aac_access_units.h"
#include "opencodecs/audio/pcm_writer.h"
#include "opencodecs/audio/ra_stream_setup.h"
#include "opencodecs/audio/word_swap.h"
#include "common/fourcc.h"
#include "tests/audio/audio_header_builder.h"
#include "tests/support/guarded_bytes.h"

namespace opencodecs {
namespace {

// Checks the logic around the audio decoders with fixed tables and small hand-made buffers. The
// groups share no state: packet splitting, byte swapping, decoder set-up and PCM conversion are
// each tested alone. The set-up tests build their input with Record and, for whole stream headers,
// BuildAudioHeader, then look at the RaDecoderSetup that RaSetupFor fills in. The PCM tests pass
// samples from PlanarSamples or plain arrays to Written, which calls WritePcm and watches the
// bytes behind the buffer.
struct SplitCase {
    const char* name;
    std::vector<uint8_t> packet;
    std::vector<AccessUnit> units;
};

// The high four bits of the second byte hold the number of units, and one 16-bit big-endian size
// per unit follows, so the payload starts at 2 + 2 * count. In the first case the count is 2, the
// payload starts at 6, and the sizes 2 and 3 give units at 6 and 8. A size section that does not
// fit whole gives no units, while a unit running past the end is shortened to the bytes that are
// there.
TEST(AacAccessUnits, SplitsAsTheSizeSectionSays) {
    const std::vector<SplitCase> cases = {
        {"two units", {0x00, 0x20, 0x00, 0x02, 0x00, 0x03, 1, 2, 3, 4, 5}, {{6, 2}, {8, 3}}},
        {"count from bits 4 to 7 only", {0xFF, 0x1F, 0x00, 0x01, 9}, {{4, 1}}},
        {"last unit cut by the packet's end", {0x00, 0x20, 0x00, 0x01, 0x00, 0x09, 1, 2, 3}, {{6, 1}, {7, 2}}},
        {"unit starting past the end left out", {0x00, 0x20, 0x00, 0x02, 0x00, 0x01, 1, 2}, {{6, 2}}},
        {"empty unit left out", {0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 7}, {{6, 1}}},
        {"no units", {0x00, 0x00, 1, 2}, {}},
        {"size section longer than the packet", {0x00, 0x30, 0x00, 0x01, 0x00}, {}},
        {"one byte", {0x00}, {}},
    };
    for (const SplitCase& c : cases) {
        AccessUnit units[kMaxAccessUnits];
        const size_t count = SplitAccessUnits(c.packet.data(), c.packet.size(), units);
        // A wrong count must stop the test here, because the loop below uses it to index c.units.
        ASSERT_EQ(count, c.units.size()) << c.name;
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(units[i].offset, c.units[i].offset) << c.name << ", unit " << i;
            EXPECT_EQ(units[i].length, c.units[i].length) << c.name << ", unit " << i;
        }
    }
}

// Fifteen is the largest count four bits can hold, so kMaxAccessUnits must be at least 15. The
// size section takes 2 + 15 * 2 = 32 bytes, and with one byte per unit the last unit starts at 32
// + 14 = 46.
TEST(AacAccessUnits, FifteenUnitsFit) {
    std::vector<uint8_t> packet = {0x00, 0xF0};
    for (int i = 0; i < 15; ++i) packet.insert(packet.end(), {0x00, 0x01});
    packet.resize(packet.size() + 15, 0xAB);
    AccessUnit units[kMaxAccessUnits];
    ASSERT_EQ(SplitAccessUnits(packet.data(), packet.size(), units), 15u);
    EXPECT_EQ(units[14].offset, 32u + 14);
}

// The swap works in place on pairs counted from the start, so in five bytes the last one has no
// partner and stays where it is.
TEST(WordSwap, SwapsEveryPairAndKeepsAnOddLastByte) {
    uint8_t even[] = {1, 2, 3, 4};
    SwapWordBytes(even, sizeof(even));
    EXPECT_EQ(std::vector<uint8_t>(even, even + 4), (std::vector<uint8_t>{2, 1, 4, 3}));
    uint8_t odd[] = {1, 2, 3, 4, 5};
    SwapWordBytes(odd, sizeof(odd));
    EXPECT_EQ(std::vector<uint8_t>(odd, odd + 5), (std::vector<uint8_t>{2, 1, 4, 3, 5}));
}

// The record borrows the codec data, so the vector must outlive every use of the record. A
// temporary written in the same expression as the RaSetupFor call lives long enough, since it is
// destroyed at the end of the full expression. Empty data becomes a null pointer with length 0.
AudioInitRecord Record(uint32_t rate, uint16_t channels, uint32_t subPacketSize, uint32_t codedFrameSize,
                       const std::vector<uint8_t>& codecData) {
    AudioInitRecord record{};
    record.sampleRate = rate;
    record.bitsPerSample = 16;
    record.channels = channels;
    record.fixedHundred = 100;
    record.subPacketSize = subPacketSize;
    record.codedFrameSize = codedFrameSize;
    record.codecDataLength = uint32_t(codecData.size());
    record.codecData = codecData.empty() ? nullptr : codecData.data();
    return record;
}

// The decoder is filled in for refused cases too, because RaDecoderFor answers from the fourcc
// alone. The framing fields are compared only where accepted is true.
struct SetupCase {
    const char* name;
    uint32_t fourcc;
    uint32_t subPacketSize;
    uint32_t flavor;
    bool accepted;
    AVCodecID decoder;
    int blockAlign;
    size_t packetSize;
    bool extradata;
};

// Every case has a coded frame size of 744. COOK and ATRC take the sub-packet size as both block
// align and packet size, so 0 and 745, one above the frame, are refused. 28.8, 14.4 and DNET use
// the whole frame of 744 as block align and leave the packet size 0. SIPR ignores the frame size
// and takes its block align from the flavor, 29, 19, 37 or 20, so flavor 4 has none and is
// refused.
TEST(RaStreamSetup, EachFourccGetsItsDecoderAndFraming) {
    const std::vector<uint8_t> codecData = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<SetupCase> cases = {
        {"COOK", fourcc::COOK, 186, 0, true, AV_CODEC_ID_COOK, 186, 186, true},
        {"COOK without sub-packets", fourcc::COOK, 0, 0, false, AV_CODEC_ID_COOK, 0, 0, false},
        {"COOK sub-packet above the frame", fourcc::COOK, 745, 0, false, AV_CODEC_ID_COOK, 0, 0, false},
        {"ATRC", fourcc::ATRC, 372, 0, true, AV_CODEC_ID_ATRAC3, 372, 372, true},
        {"28.8", fourcc::A28_8, 38, 0, true, AV_CODEC_ID_RA_288, 744, 0, false},
        {"14.4", fourcc::A14_4, 0, 0, true, AV_CODEC_ID_RA_144, 744, 0, false},
        {"DNET", fourcc::DNET, 0, 0, true, AV_CODEC_ID_AC3, 744, 0, false},
        {"SIPR flavor 0", fourcc::SIPR, 0, 0, true, AV_CODEC_ID_SIPR, 29, 0, true},
        {"SIPR flavor 1", fourcc::SIPR, 0, 1, true, AV_CODEC_ID_SIPR, 19, 0, true},
        {"SIPR flavor 2", fourcc::SIPR, 0, 2, true, AV_CODEC_ID_SIPR, 37, 0, true},
        {"SIPR flavor 3", fourcc::SIPR, 0, 3, true, AV_CODEC_ID_SIPR, 20, 0, true},
        {"SIPR flavor 4", fourcc::SIPR, 0, 4, false, AV_CODEC_ID_SIPR, 0, 0, false},
        {"RACP is no library", fourcc::RACP, 0, 0, false, AV_CODEC_ID_NONE, 0, 0, false},
    };
    for (const SetupCase& c : cases) {
        // A fresh setup for each case keeps values left by an earlier fourcc from satisfying an
        // expectation.
        RaDecoderSetup setup{};
        const bool accepted = RaSetupFor(c.fourcc, Record(8000, 1, c.subPacketSize, 744, codecData), c.flavor, setup);
        ASSERT_EQ(accepted, c.accepted) << c.name;
        // This comes before refused cases are skipped: COOK with a bad sub-packet size still names
        // its decoder, while RACP gives AV_CODEC_ID_NONE.
        EXPECT_EQ(RaDecoderFor(c.fourcc), c.decoder) << c.name;
        if (!accepted) continue;
        EXPECT_EQ(setup.decoder, c.decoder) << c.name;
        EXPECT_EQ(setup.blockAlign, c.blockAlign) << c.name;
        EXPECT_EQ(setup.packetSize, c.packetSize) << c.name;
        EXPECT_EQ(setup.extradata != nullptr, c.extradata) << c.name;
        EXPECT_EQ(setup.extradataSize, c.extradata ? codecData.size() : 0u) << c.name;
        EXPECT_EQ(setup.swapWords, c.fourcc == fourcc::DNET) << c.name;
        EXPECT_EQ(setup.accessUnits, false) << c.name;
        EXPECT_EQ(setup.sampleRate, 8000) << c.name;
        EXPECT_EQ(setup.channels, 1) << c.name;
    }
}

// The last call shows that 48000 Hz with 2 channels is accepted, so each refusal above it comes
// from the single value set to 0.
TEST(RaStreamSetup, RefusesARecordWithoutRateOrChannels) {
    RaDecoderSetup setup{};
    EXPECT_FALSE(RaSetupFor(fourcc::DNET, Record(0, 2, 0, 1536, {}), 0, setup));
    EXPECT_FALSE(RaSetupFor(fourcc::DNET, Record(48000, 0, 0, 1536, {}), 0, setup));
    EXPECT_TRUE(RaSetupFor(fourcc::DNET, Record(48000, 2, 0, 1536, {}), 0, setup));
}

// The plug-in hands the AAC library a prefix byte and the host's configuration bytes.
TEST(RaStreamSetup, AacExtradataIsTheAudioSpecificConfig) {
    // The same setup is reused through the whole test, so RaSetupFor has to write accessUnits on
    // each success: it is true after the bare configuration and must be false again after the
    // header that follows.
    RaDecoderSetup setup{};
    const std::vector<uint8_t> bare = {2, 0x12, 0x10};
    ASSERT_TRUE(RaSetupFor(fourcc::RAAC, Record(44100, 2, 0, 0, bare), 0, setup));
    EXPECT_TRUE(setup.accessUnits);  // as the vendor's tools write the packets
    ASSERT_EQ(setup.extradataSize, 2u);
    // This compares addresses, not contents: extradata points into the host's bytes just behind
    // the prefix byte, so those bytes must stay alive while the setup is in use.
    EXPECT_EQ(setup.extradata, bare.data() + 1);

    // A whole stream header: its codec data behind the type byte, as the demuxer takes it.
    AudioHeaderFields fields;
    fields.codecData = {2, 0x13, 0x90, 0x56};
    // Two type bytes are involved. This one stands before the whole header, and the header's own
    // codec data starts with another, which is dropped as well, so 3 of its 4 bytes remain.
    std::vector<uint8_t> withHeader = {2};
    const std::vector<uint8_t> header = BuildAudioHeader(fields);
    withHeader.insert(withHeader.end(), header.begin(), header.end());
    ASSERT_TRUE(RaSetupFor(fourcc::RAAC, Record(44100, 2, 0, 0, withHeader), 0, setup));
    ASSERT_EQ(setup.extradataSize, 3u);
    EXPECT_EQ(std::memcmp(setup.extradata, fields.codecData.data() + 1, 3), 0);

    // Access-unit sections only behind the "vbrf" and "vbrs" interleavers.
    EXPECT_FALSE(setup.accessUnits);
    // The position at counts from the header's start behind prefixBytes. With text1Length 4 the
    // name is recognised at 62 in version 5 and at 57 in version 4. A name written one byte early,
    // or left at 57 when text1Length is 5, must not switch access units on.
    const struct {
        uint16_t version;
        uint8_t text1Length;
        size_t at;
        const char* interleaver;
        bool accessUnits;
    } interleavers[] = {
        {5, 4, 62, "vbrf", true}, {5, 4, 62, "vbrs", true}, {5, 4, 62, "Int0", false}, {5, 4, 61, "vbrf", false},
        {4, 4, 57, "vbrf", true}, {4, 4, 57, "Int0", false}, {4, 5, 57, "vbrf", false},
    };
    for (const auto& c : interleavers) {
        AudioHeaderFields v;
        v.version = c.version;
        v.text1Length = c.text1Length;
        v.prefixBytes = 3;
        v.codecData = {2, 0x12, 0x10};
        std::vector<uint8_t> config = {2};
        const std::vector<uint8_t> built = BuildAudioHeader(v);
        config.insert(config.end(), built.begin(), built.end());
        // The index passes the leading type byte and the header's prefix bytes first: for version
        // 5 at 62 it is 1 + 3 + 62 = 66.
        std::memcpy(&config[1 + v.prefixBytes + c.at], c.interleaver, 4);
        ASSERT_TRUE(RaSetupFor(fourcc::RAAC, Record(44100, 2, 0, 0, config), 0, setup)) << c.interleaver;
        EXPECT_EQ(setup.accessUnits, c.accessUnits) << c.version << " " << c.at << " " << c.interleaver;
        // Writing the name must not disturb the search for the codec data: its three bytes less
        // the type byte leave 2 in every row.
        ASSERT_EQ(setup.extradataSize, 2u);
    }

    const std::vector<uint8_t> prefixOnly = {2};
    // With nothing behind the prefix byte the set-up still succeeds, with empty extradata.
    ASSERT_TRUE(RaSetupFor(fourcc::RAAC, Record(44100, 2, 0, 0, prefixOnly), 0, setup));
    EXPECT_EQ(setup.extradataSize, 0u);
}

// The interleaver's name is read only where the whole of it lies inside the configuration: a
// header cut inside the name gives none, and nothing past the cut is read (guarded bytes).
TEST(RaStreamSetup, TheInterleaverIsReadOnlyWhenItIsWhole) {
    const struct {
        uint16_t version;
        size_t at;
    } layouts[] = {{5, 62}, {4, 57}};
    for (const auto& layout : layouts) {
        AudioHeaderFields fields;
        fields.version = layout.version;
        fields.prefixBytes = 2;
        std::vector<uint8_t> header = BuildAudioHeader(fields);
        // InterleaverOf takes the header without a leading type byte, so the index has no extra 1
        // here: version 5 has the name at 2 + 62 = 64.
        std::memcpy(&header[fields.prefixBytes + layout.at], "vbrf", 4);
        // The cut is the number of name bytes kept. For version 5 the sizes run from 64 to 68, and
        // only 68 holds the whole name.
        for (size_t cut = 0; cut <= 4; ++cut) {
            const size_t size = fields.prefixBytes + layout.at + cut;
            const GuardedBytes guarded(header.data(), size);
            EXPECT_EQ(InterleaverOf(guarded.data(), size), cut == 4 ? MakeFourcc('v', 'b', 'r', 'f') : 0u)
                << "version " << layout.version << ", " << cut << " byte(s) of the name";
        }
    }
}

struct RoundCase {
    float value;
    int16_t expected;
};

// The expected values follow from scaling by 32768, rounding to nearest and clamping. Dividing
// these inputs by a power of two is exact, so 2.5f / 32768 is a true tie and gives 2. 1.0 scales
// to 32768, one above the int16_t range, and is clamped to 32767, while -1.0 just fits. NaN has no
// order to clamp by and must give 0.
TEST(PcmWriter, RoundsFloatsAsTheResamplerDoes) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<RoundCase> cases = {
        {0.0f, 0},
        {0.5f / 32768, 0},    // ties go to even
        {1.5f / 32768, 2},
        {2.5f / 32768, 2},
        {-0.5f / 32768, 0},
        {-1.5f / 32768, -2},
        {0.7f / 32768, 1},
        {-0.7f / 32768, -1},
        {0.5f, 16384},
        {32766.5f / 32768, 32766},
        {1.0f, 32767},        // saturated
        {2.0f, 32767},
        {-1.0f, -32768},
        {-3.0f, -32768},
        {1e30f, 32767},
        {-1e30f, -32768},
        {nan, 0},
    };
    for (const RoundCase& c : cases) EXPECT_EQ(FloatToS16(c.value), c.expected) << c.value;
}

// The planes are raw pointers into channels, so the object must outlive each DecodedSamples made
// from it. A copied object would still point at the samples of its source.
struct PlanarSamples {
    std::vector<std::vector<float>> channels;
    std::vector<const uint8_t*> planes;

    explicit PlanarSamples(std::vector<std::vector<float>> values) : channels(std::move(values)) {
        for (const auto& plane : channels) planes.push_back(reinterpret_cast<const uint8_t*>(plane.data()));
    }
    // The frame count comes from the first channel, so there must be at least one, and the others
    // must not be shorter.
    DecodedSamples Decoded(int rate) const {
        return DecodedSamples{planes.data(), SampleLayout::FloatPlanar, int(channels.size()), int(channels[0].size()),
                              rate};
    }
};

// The buffer has 8 bytes of 0xEE behind the capacity WritePcm is told of, so writing too far shows
// as a changed byte. Only the bytes it reports are returned as samples, two bytes each; a result
// of 0 gives an empty vector.
std::vector<int16_t> Written(const DecodedSamples& decoded, const DeclaredFormat& declared, size_t capacity) {
    std::vector<uint8_t> out(capacity + 8, 0xEE);
    const size_t bytes = WritePcm(decoded, declared, out.data(), capacity);
    for (size_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written beyond the capacity";
    std::vector<int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), out.data(), bytes);
    return samples;
}

// One 16-bit step: n * kUnit converts to exactly n, so the expected samples can be read off the
// inputs.
constexpr float kUnit = 1.0f / 32768;

TEST(PcmWriter, InterleavesPlanarChannels) {
    const PlanarSamples samples({{1 * kUnit, 2 * kUnit, 3 * kUnit}, {-1 * kUnit, -2 * kUnit, -3 * kUnit}});
    EXPECT_EQ(Written(samples.Decoded(44100), {2, 44100}, 100), (std::vector<int16_t>{1, -1, 2, -2, 3, -3}));
}

// A stereo frame takes 4 bytes, so 11 bytes hold two whole frames and 3 bytes hold none.
TEST(PcmWriter, WritesOnlyWholeFramesThatFit) {
    const PlanarSamples samples({{1 * kUnit, 2 * kUnit, 3 * kUnit}, {-1 * kUnit, -2 * kUnit, -3 * kUnit}});
    EXPECT_EQ(Written(samples.Decoded(44100), {2, 44100}, 11), (std::vector<int16_t>{1, -1, 2, -2}));
    EXPECT_EQ(Written(samples.Decoded(44100), {2, 44100}, 3), (std::vector<int16_t>{}));
}

// The two numbers behind the layout are channels and frames. Interleaved layouts use a single
// plane and planar ones a plane per channel. 16-bit samples pass unchanged, both extremes
// included, and the float 0.25 becomes 0.25 * 32768 = 8192.
TEST(PcmWriter, ReadsInterleavedAndSixteenBitLayouts) {
    const int16_t interleaved[] = {5, -5, 7, -7};
    const uint8_t* one[] = {reinterpret_cast<const uint8_t*>(interleaved)};
    EXPECT_EQ(Written({one, SampleLayout::S16, 2, 2, 8000}, {2, 8000}, 64), (std::vector<int16_t>{5, -5, 7, -7}));
    const int16_t left[] = {-32768, 32767};
    const int16_t right[] = {1, 2};
    const uint8_t* two[] = {reinterpret_cast<const uint8_t*>(left), reinterpret_cast<const uint8_t*>(right)};
    EXPECT_EQ(Written({two, SampleLayout::S16Planar, 2, 2, 8000}, {2, 8000}, 64),
              (std::vector<int16_t>{-32768, 1, 32767, 2}));
    const float floats[] = {0.25f, -0.25f};
    const uint8_t* three[] = {reinterpret_cast<const uint8_t*>(floats)};
    EXPECT_EQ(Written({three, SampleLayout::Float, 1, 2, 8000}, {1, 8000}, 64), (std::vector<int16_t>{8192, -8192}));
}

// AAC with SBR doubles the rate, parametric stereo the channels, against the declared format
// the host sized its buffer and its timing for.
TEST(PcmWriter, BringsDoubledRateAndStereoToTheDeclaredFormat) {
    // At twice the declared rate, neighbouring frames are averaged in pairs: (2 + 4) / 2 = 3 and
    // (10 + 20) / 2 = 15. The fifth sample has no partner and is dropped.
    const PlanarSamples doubled({{2 * kUnit, 4 * kUnit, 10 * kUnit, 20 * kUnit, 7 * kUnit}});
    EXPECT_TRUE(Convertible(doubled.Decoded(44100), {1, 22050}));
    EXPECT_EQ(Written(doubled.Decoded(44100), {1, 22050}, 64), (std::vector<int16_t>{3, 15}));

    // Stereo is averaged within each frame: (2 + 4) / 2 = 3, and 100 with -100 gives 0.
    const PlanarSamples stereo({{2 * kUnit, 100 * kUnit}, {4 * kUnit, -100 * kUnit}});
    EXPECT_TRUE(Convertible(stereo.Decoded(8000), {1, 8000}));
    EXPECT_EQ(Written(stereo.Decoded(8000), {1, 8000}, 64), (std::vector<int16_t>{3, 0}));
}

// The refused rates are one that is no whole multiple, one that is half the declared rate and one
// that is three times it. Mono is not spread to stereo, nor are six channels mixed down to two,
// but six declared as six need no conversion and pass.
TEST(PcmWriter, RefusesWhatItCannotBringToTheDeclaredFormat) {
    const PlanarSamples stereo(std::vector<std::vector<float>>{{0.0f}, {0.0f}});
    const PlanarSamples mono(std::vector<std::vector<float>>{{0.0f}});
    const PlanarSamples six({{0.0f}, {0.0f}, {0.0f}, {0.0f}, {0.0f}, {0.0f}});
    EXPECT_FALSE(Convertible(stereo.Decoded(48000), {2, 44100}));
    EXPECT_FALSE(Convertible(stereo.Decoded(24000), {2, 48000}));
    EXPECT_FALSE(Convertible(stereo.Decoded(3 * 8000), {2, 8000}));
    EXPECT_FALSE(Convertible(mono.Decoded(8000), {2, 8000}));
    EXPECT_FALSE(Convertible(six.Decoded(48000), {2, 48000}));
    EXPECT_TRUE(Convertible(six.Decoded(48000), {6, 48000}));
}

}  // namespace
}  // namespace opencodecs

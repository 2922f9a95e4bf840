// SPDX-License-Identifier: LGPL-2.1-or-later
// Damaged copies of the real files (bits flipped, files cut) through the whole chain: rmhost's
// reader, the plug-in and the open codec libraries. No crash and no hang (each file's case runs
// in a process of its own under the test timeout), memory that does not grow from file to file,
// and everything before the first damaged byte equal to ffmpeg's decode of the intact file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/real_files/real_files.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/process_resources.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"

namespace {

namespace fs = std::filesystem;
using realfiles::kRealFiles;
using realfiles::RealFile;

constexpr int kFlippedCopies = 14;
constexpr int kCutCopies = 8;
constexpr uint64_t kMemoryGrowthLimit = 16u << 20;

// Where each unit a decoder takes whole ends in the file: per video frame (the packet of its
// last piece) and per audio super-block (its last row; one row where the
// stream is not interleaved).
struct UnitEnds {
    std::vector<uint64_t> video, audio;
};

UnitEnds ReadUnitEnds(const fs::path& path) {
    const rm::RmFile file = rm::RmFile::OpenPath(path);
    UnitEnds ends;
    uint32_t rows = 1, row = 0;
    for (const rm::MediaProperties& stream : file.Streams()) {
        if (rm::KindOf(stream) != rm::StreamKind::Audio) continue;
        const rm::AudioHeader header = rm::ParseAudioHeader(rm::CodecHeaderOf(stream));
        if (!header.IsAacFamily() && header.IsInterleaved()) rows = header.subPacketH;
    }
    rm::PacketReader reader(file);
    rm::Packet packet;
    while (reader.Next(packet)) {
        const uint64_t end = packet.offset + (packet.version == 0 ? 12 : 13) + packet.payloadSize;
        for (const rm::MediaProperties& stream : file.Streams()) {
            if (stream.streamNumber != packet.streamNumber) continue;
            if (rm::KindOf(stream) == rm::StreamKind::Video) {
                // A frame in fragments ends with its last one (a middle fragment is of type 0).
                if (packet.payloadSize && (packet.payload[0] >> 6) == 0) continue;
                ends.video.push_back(end);
            } else if (++row % rows == 0) {
                ends.audio.push_back(end);
            }
        }
    }
    return ends;
}

uint64_t EndingBefore(const std::vector<uint64_t>& ends, uint64_t offset) {
    uint64_t count = 0;
    for (const uint64_t end : ends) count += end <= offset ? 1 : 0;
    return count;
}

// A small deterministic generator, so a failing copy can be made again from its case's output.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) {}
    uint32_t Below(uint32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return uint32_t((uint64_t(state_ >> 8) * bound) >> 24);
    }

private:
    uint32_t state_;
};

// Audio units hold about the same number of samples each; a decoder may keep back a frame or
// two at the start, so the part checked stops one unit short of the damaged one.
//
// Decodes one damaged copy and checks that everything before its first damaged byte is as
// ffmpeg decodes the intact file.
void CheckIntactPart(const RealFile& file, const fs::path& damaged, const fs::path& work, uint64_t firstDamage,
                     const UnitEnds& ends, const std::vector<uint8_t>& pictures, const std::vector<int16_t>& samples,
                     int& refused, int& withDamage) {
    const realfiles::Decoded d = realfiles::DecodeThroughPlugin(file, damaged, work);
    if (d.refused) {
        ++refused;
        return;
    }
    withDamage += d.summary.Damaged() ? 1 : 0;
    if (file.video) {
        const uint64_t intactPictures = EndingBefore(ends.video, firstDamage);
        // The picture the decoder holds when the damage comes may be lost to it (a damaged frame
        // that reads as a picture of another size makes the decoder drop the one it holds, for
        // instance): the pictures before it are compared.
        const uint64_t out = intactPictures > file.heldBack ? intactPictures - file.heldBack : 0;
        const realfiles::Agreement a = realfiles::ComparePictures(d.pictures, pictures, d.pictureBytes, out);
        // The slot of a picture dropped at a size change is filled when the next picture comes
        // out: when the damage follows the key picture of the change, which the decoder still
        // holds, that slot is one short.
        const uint64_t unfilled = file.droppedAtSizeChange > 0 && a.compared + 1 == out ? 1 : 0;
        EXPECT_EQ(a.compared + unfilled, out) << "pictures before the damage missing";
        EXPECT_EQ(a.equal, a.compared) << "first differing picture " << a.firstDifference;
    }
    if (file.audio) {
        const uint64_t samplesPerUnit = ends.audio.empty() ? 0 : samples.size() / ends.audio.size();
        const uint64_t intactUnits = EndingBefore(ends.audio, firstDamage);
        const uint64_t intactSamples = intactUnits == 0 ? 0 : (intactUnits - 1) * samplesPerUnit;
        const realfiles::Agreement a = realfiles::CompareSamples(d.samples, samples, intactSamples);
        EXPECT_EQ(a.compared, intactSamples) << "samples before the damage missing";
        EXPECT_EQ(a.firstDifference, UINT64_MAX) << "first sample more than one level off";
    }
}

class DamagedFileTest : public ::testing::TestWithParam<RealFile> {};

TEST_P(DamagedFileTest, IntactPartDecodesAsFfmpegDoes) {
    const RealFile& file = GetParam();
    const fs::path original = realfiles::FixturePath(file, ".rm");
    const std::vector<uint8_t> bytes = realfiles::ReadBytes(original);
    ASSERT_FALSE(bytes.empty());
    const UnitEnds ends = ReadUnitEnds(original);
    std::vector<uint8_t> pictures;
    const std::vector<int16_t> samples =
        file.audio ? realfiles::ReadPcm(realfiles::FixturePath(file, ".pcm")) : std::vector<int16_t>{};

    testenv::TempFolder work;
    const std::u16string folder = work.Path();
    const fs::path workPath(std::wstring(folder.begin(), folder.end()));
    const fs::path damaged = workPath / L"damaged.rm";
    // One decode first, so the memory figure counts what stays, not what the first load sets up.
    const realfiles::Decoded intact = realfiles::DecodeThroughPlugin(file, original, workPath);
    ASSERT_FALSE(intact.refused) << intact.message;
    if (file.video) {
        ASSERT_EQ(intact.pictures.size() / intact.pictureBytes, ends.video.size());
        pictures = realfiles::ReferenceVideo(file, intact.width, intact.height, intact.summary.frameRate);
    }
    const testenv::ProcessResources before = testenv::MeasureProcessResources();

    Lcg random(uint32_t(std::hash<std::string>{}(file.name)));
    int refused = 0, withDamage = 0;
    for (int copy = 0; copy < kFlippedCopies + kCutCopies; ++copy) {
        std::vector<uint8_t> changed = bytes;
        uint64_t firstDamage = 0;
        std::string what;
        if (copy < kFlippedCopies) {
            firstDamage = changed.size();
            const int flips = 1 + int(random.Below(3));
            for (int f = 0; f < flips; ++f) {
                const uint32_t at = random.Below(uint32_t(changed.size()));
                changed[at] ^= uint8_t(1u << random.Below(8));
                firstDamage = std::min<uint64_t>(firstDamage, at);
                what += " flip@" + std::to_string(at);
            }
        } else {
            firstDamage = random.Below(uint32_t(changed.size()));
            changed.resize(firstDamage);
            what = " cut@" + std::to_string(firstDamage);
        }
        SCOPED_TRACE(file.name + what);
        realfiles::WriteBytes(damaged, changed);
        CheckIntactPart(file, damaged, workPath, firstDamage, ends, pictures, samples, refused, withDamage);
        // Measured once the decode's outputs are gone: what stays is what the chain kept.
        EXPECT_LE(testenv::PrivateCommittedBytes(), before.privateBytes + kMemoryGrowthLimit)
            << "private bytes before the copies " << before.privateBytes;
    }
    // The codec libraries were loaded and unloaded with every copy: nothing of them stays (Wine
    // opens a few handles of its own on the way, fewer than one per copy).
    const testenv::ProcessResources after = testenv::MeasureProcessResources();
    EXPECT_EQ(after.freeTlsSlots, before.freeTlsSlots);
    EXPECT_LT(after.openHandles, before.openHandles + kFlippedCopies + kCutCopies);
    std::printf("damaged %s: %d copies, %d refused, %d decoded with damage reported\n", file.name,
                kFlippedCopies + kCutCopies, refused, withDamage);
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, DamagedFileTest, ::testing::ValuesIn(kRealFiles),
                         [](const ::testing::TestParamInfo<RealFile>& info) { return realfiles::CaseName(info.param); });

}  // namespace

// The container reader on the project's own sample file and on files written by ffmpeg: chunk
// walk, headers, packet counts and times, reassembled frames, and damaged files rejected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/tools/rm_test_files.h"
#include "tools/rm/audio_rows.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/stream_headers.h"
#include "tools/rmwrite/rm_writer.h"
#include "tools/rmwrite/sample_file.h"

namespace {

using rm::ChunkId;

std::vector<uint32_t> ChunkIds(const rm::RmFile& file) {
    std::vector<uint32_t> ids;
    for (const rm::Chunk& chunk : file.Chunks()) ids.push_back(chunk.id);
    return ids;
}

struct Sample {
    rmwrite::SampleFileOptions options;
    rmwrite::SampleFileFacts facts;
    std::vector<uint8_t> bytes;
    Sample() { bytes = rmwrite::MakeSampleFile(options, &facts); }
};

TEST(RmReaderSample, ChunksStreamsAndHeaders) {
    const Sample sample;
    const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
    EXPECT_EQ(ChunkIds(file), (std::vector<uint32_t>{rm::kChunkRmf, rm::kChunkProp, rm::kChunkCont, rm::kChunkMdpr,
                                                     rm::kChunkMdpr, rm::kChunkData, rm::kChunkIndx, rm::kChunkIndx}));
    EXPECT_EQ(file.Properties().numStreams, 2);
    EXPECT_EQ(file.Properties().numPackets, sample.facts.videoPackets + sample.facts.audioPackets);
    EXPECT_EQ(file.Properties().dataOffset, file.DataChunks().at(0).offset);
    EXPECT_EQ(file.Content().title, "rmvbdec sample");
    ASSERT_EQ(file.Streams().size(), 2u);

    const rm::MediaProperties& video = file.Streams()[0];
    EXPECT_EQ(rm::KindOf(video), rm::StreamKind::Video);
    const rm::VideoHeader v = rm::ParseVideoHeader(rm::CodecHeaderOf(video));
    EXPECT_EQ(v.codecFourcc, ChunkId('R', 'V', '4', '0'));
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.height, 240);
    EXPECT_DOUBLE_EQ(v.frameRate, 10.0);

    const rm::MediaProperties& audio = file.Streams()[1];
    EXPECT_EQ(rm::KindOf(audio), rm::StreamKind::Audio);
    const rm::AudioHeader a = rm::ParseAudioHeader(rm::CodecHeaderOf(audio));
    EXPECT_EQ(a.version, 5);
    EXPECT_EQ(a.codecFourcc, ChunkId('C', 'O', 'O', 'K'));
    EXPECT_EQ(a.interleaver, ChunkId('g', 'e', 'n', 'r'));
    EXPECT_TRUE(a.IsInterleaved());
    EXPECT_EQ(a.sampleRate, 22050u);
    EXPECT_EQ(a.sampleSize, 16);
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(a.subPacketH, 6);
    EXPECT_EQ(a.codedFrameSize, sample.facts.codedFrameSize);
    EXPECT_EQ(a.frameSize, sample.facts.codedFrameSize);
    EXPECT_EQ(a.subPacketSize, sample.facts.subPacketSize);

    // One index record per keyframe packet: every video packet, the first row of each super-block.
    ASSERT_EQ(file.Indices().size(), 2u);
    EXPECT_EQ(file.Indices()[0].records.size(), sample.facts.videoPackets);
    EXPECT_EQ(file.Indices()[1].records.size(), sample.facts.superBlocks);
}

TEST(RmReaderSample, PacketsFramesAndSegmentTables) {
    const Sample sample;
    const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
    const rmtest::FileContents all = rmtest::ReadAll(file, 0);
    uint32_t video = 0, audio = 0, previousTime = 0;
    for (const rm::Packet& packet : all.packets) {
        (packet.streamNumber == 0 ? video : audio)++;
        EXPECT_GE(packet.timeMs, previousTime) << "packets are interleaved by time";
        previousTime = packet.timeMs;
    }
    EXPECT_EQ(video, sample.facts.videoPackets);
    EXPECT_EQ(audio, sample.facts.audioPackets);
    EXPECT_EQ(all.droppedFrames, 0u);

    ASSERT_EQ(all.frames.size(), sample.options.frameCount);
    for (size_t i = 0; i < all.frames.size(); ++i) {
        const rm::VideoFrame& frame = all.frames[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(frame.timeMs, i * 100);
        EXPECT_TRUE(frame.keyframe);
        const uint8_t* payload = frame.packet.data() + 1 + 8 * frame.SegmentCount();
        ASSERT_EQ(std::memcmp(payload, "SVID", 4), 0);
        EXPECT_EQ(payload[4] | (payload[5] << 8), int(sample.facts.frameWidths[i]));
        // Fragments of maxPiece bytes each: one segment per piece, at its offset.
        const size_t pieces = (frame.PayloadSize() + sample.options.maxPiece - 1) / sample.options.maxPiece;
        ASSERT_EQ(frame.SegmentCount(), pieces);
        for (size_t s = 0; s < pieces; ++s) {
            EXPECT_EQ(frame.packet[1 + 8 * s], 1);  // {1, offset}, little-endian words
            EXPECT_EQ(frame.SegmentOffset(s), s * sample.options.maxPiece);
        }
    }
    // The stretch of smaller pictures: raw ones need several fragments, run-coded ones one piece.
    EXPECT_GT(all.frames[sample.options.smallFrom].SegmentCount(), 2u);
    EXPECT_EQ(all.frames[sample.options.smallTo - 1].SegmentCount(), 1u);
}

TEST(RmReaderSample, AudioSyncFlagsFallOnSuperBlockStarts) {
    const Sample sample;
    const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
    const rm::AudioHeader header = rm::ParseAudioHeader(rm::CodecHeaderOf(file.Streams()[1]));
    rm::AudioRowSync rows(header.subPacketH);
    uint32_t row = 0;
    for (const rm::Packet& packet : rmtest::ReadAll(file, 0).packets) {
        if (packet.streamNumber != 1) continue;
        EXPECT_EQ(packet.payload.size(), header.frameSize);
        EXPECT_EQ(rows.Next(packet.keyframe), row % header.subPacketH == 0) << "row " << row;
        ++row;
    }
}

TEST(RmReaderFfmpeg, Rv20With144Audio) {
    const rm::RmFile file = rm::RmFile::OpenPath(rmtest::DataFile("rv20_144.rm"));
    EXPECT_EQ(ChunkIds(file), (std::vector<uint32_t>{rm::kChunkRmf, rm::kChunkProp, rm::kChunkCont, rm::kChunkMdpr,
                                                     rm::kChunkMdpr, rm::kChunkData}));
    ASSERT_EQ(file.Streams().size(), 2u);
    const rm::VideoHeader v = rm::ParseVideoHeader(rm::CodecHeaderOf(file.Streams()[0]));
    EXPECT_EQ(v.codecFourcc, ChunkId('R', 'V', '2', '0'));
    EXPECT_EQ(v.width, 160);
    EXPECT_EQ(v.height, 120);
    EXPECT_DOUBLE_EQ(v.frameRate, 10.0);
    const rm::AudioHeader a = rm::ParseAudioHeader(rm::CodecHeaderOf(file.Streams()[1]));
    EXPECT_EQ(a.version, 4);
    EXPECT_EQ(a.storedFourcc, ChunkId('l', 'p', 'c', 'J'));
    EXPECT_EQ(a.codecFourcc, ChunkId('1', '4', '_', '4'));
    EXPECT_EQ(a.interleaver, ChunkId('I', 'n', 't', '0'));
    EXPECT_FALSE(a.IsInterleaved());
    EXPECT_EQ(a.sampleRate, 8000u);
    EXPECT_EQ(a.sampleSize, 16);  // at offset 52 of a version 4 header
    EXPECT_EQ(a.channels, 1);

    // The DATA chunk's declared size runs past the file's end; its packet count decides.
    const rmtest::FileContents all = rmtest::ReadAll(file, 0);
    EXPECT_EQ(all.packets.size(), file.Properties().numPackets);
    EXPECT_EQ(all.packets.size(), 61u);
    size_t audio = 0;
    for (const rm::Packet& packet : all.packets) {
        if (packet.streamNumber == 1) {
            ++audio;
            EXPECT_EQ(packet.payload.size(), 20u);  // one 14.4 frame
        }
    }
    EXPECT_EQ(audio, 51u);
    // Each frame arrives as one last fragment: one segment at 0, times 100 ms apart.
    ASSERT_EQ(all.frames.size(), 10u);
    EXPECT_TRUE(all.frames[0].keyframe);
    for (size_t i = 0; i < all.frames.size(); ++i) {
        EXPECT_EQ(all.frames[i].timeMs, i * 100);
        EXPECT_EQ(all.frames[i].SegmentCount(), 1u);
        EXPECT_EQ(all.frames[i].SegmentOffset(0), 0u);
    }
    EXPECT_EQ(all.frames[0].PayloadSize(), 5705u);
}

TEST(RmReaderFfmpeg, Rv10VideoOnly) {
    const rm::RmFile file = rm::RmFile::OpenPath(rmtest::DataFile("rv10.rm"));
    ASSERT_EQ(file.Streams().size(), 1u);
    const rm::VideoHeader v = rm::ParseVideoHeader(rm::CodecHeaderOf(file.Streams()[0]));
    EXPECT_EQ(v.codecFourcc, ChunkId('R', 'V', '1', '0'));
    EXPECT_EQ(v.width, 176);
    EXPECT_EQ(v.height, 144);
    EXPECT_DOUBLE_EQ(v.frameRate, 15.0);
    const rmtest::FileContents all = rmtest::ReadAll(file, 0);
    EXPECT_EQ(all.packets.size(), 15u);
    ASSERT_EQ(all.frames.size(), 15u);
    for (size_t i = 0; i < all.frames.size(); ++i) {
        EXPECT_EQ(all.frames[i].timeMs, uint32_t(i * 1000 / 15)) << i;
        EXPECT_EQ(all.frames[i].SegmentCount(), 1u);
    }
    EXPECT_TRUE(all.frames[0].keyframe);
}

// Damaged copies of the sample file: each is rejected with an RmError naming the fault, at
// opening or while its packets are read, never by reading stray memory.
struct Corruption {
    const char* name;
    std::function<void(std::vector<uint8_t>&, const rm::RmFile&)> apply;
    const char* message;
};

void PutBig(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

size_t FirstPacket(const rm::RmFile& file) { return size_t(file.DataChunks()[0].packetsBegin); }

const Corruption kCorruptions[] = {
    {"empty file", [](std::vector<uint8_t>& b, const rm::RmFile&) { b.clear(); }, "not a RealMedia file"},
    {"another format", [](std::vector<uint8_t>& b, const rm::RmFile&) { std::memcpy(b.data(), "RIFF", 4); },
     "not a RealMedia file"},
    {"cut inside the first chunk", [](std::vector<uint8_t>& b, const rm::RmFile&) { b.resize(6); }, "truncated"},
    {"cut inside the headers", [](std::vector<uint8_t>& b, const rm::RmFile&) { b.resize(100); }, "truncated"},
    {"cut inside a packet",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { b.resize(FirstPacket(f) + 5000); }, "truncated"},
    {"cut between packets",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) {
         const size_t first = FirstPacket(f);
         b.resize(first + ((b[first + 2] << 8) | b[first + 3]));
     },
     "declares"},
    {"chunk smaller than its header",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { PutBig(b, size_t(f.Chunks()[1].offset) + 4, 4, 4); },
     "less than its own header"},
    {"stream header longer than its chunk",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) {
         // The MDPR's type-specific length is its chunk's last field but the header bytes.
         const rm::Chunk& mdpr = f.Chunks()[3];
         const size_t lengthAt = size_t(mdpr.offset + mdpr.size) - f.Streams()[0].typeSpecific.size() - 4;
         PutBig(b, lengthAt, 0x00100000, 4);
     },
     "corrupted"},
    {"packet shorter than its header",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { PutBig(b, FirstPacket(f) + 2, 5, 2); }, "less than its own header"},
    {"packet past its DATA chunk",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) {
         // The last packet claims more than its chunk holds; the index behind it is still in the file.
         const std::vector<rm::Packet> packets = rmtest::ReadAll(f, -1).packets;
         const size_t last = size_t(packets.back().offset);
         PutBig(b, last + 2, uint32_t(packets.back().payload.size() + 12 + 100), 2);
     },
     "runs past the end of its DATA chunk"},
    {"no DATA chunk",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { std::memcpy(&b[size_t(f.DataChunks()[0].offset)], "XATA", 4); },
     "no DATA chunk"},
    {"duplicate stream number",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { PutBig(b, size_t(f.Chunks()[4].offset) + 10, 0, 2); },
     "two MDPR chunks"},
    {"video fragment outside its frame",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) {
         // The first packet is the first fragment of frame 0: give it an offset past the frame.
         const size_t payload = FirstPacket(f) + 12;
         PutBig(b, payload + 4, 0x4000 | 0x3000, 2);
     },
     "outside its frame"},
};

TEST(RmReaderCorrupted, EachDamageIsRejectedWithAMessage) {
    const Sample sample;
    const rm::RmFile pristine = rmtest::OpenBytes(sample.bytes);
    for (const Corruption& c : kCorruptions) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = sample.bytes;
        c.apply(bytes, pristine);
        try {
            const rm::RmFile file = rmtest::OpenBytes(bytes);
            rmtest::ReadAll(file, 0);
            ADD_FAILURE() << "accepted";
        } catch (const rm::RmError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

TEST(RmReaderCorrupted, EveryTruncationIsRejected) {
    const Sample sample;
    const rm::RmFile pristine = rmtest::OpenBytes(sample.bytes);
    std::vector<uint64_t> chunkEnds;
    for (const rm::Chunk& chunk : pristine.Chunks()) chunkEnds.push_back(chunk.offset + chunk.size);
    for (size_t cut = 1; cut < sample.bytes.size(); cut += 331) {
        // A cut exactly behind a chunk after DATA leaves a shorter, whole file.
        if (std::find(chunkEnds.begin(), chunkEnds.end(), cut) != chunkEnds.end()) continue;
        std::vector<uint8_t> bytes(sample.bytes.begin(), sample.bytes.begin() + cut);
        EXPECT_THROW(rmtest::ReadAll(rmtest::OpenBytes(bytes), 0), rm::RmError) << "cut at " << cut;
    }
}

TEST(RmReaderPackets, VersionOnePacketsAndTheEndOfTheList) {
    using rmwrite::PutBig16;
    using rmwrite::PutBig32;
    std::vector<uint8_t> b;
    rmwrite::PutBytes(b, ".RMF", 4);
    PutBig32(b, 18);
    PutBig16(b, 0);
    PutBig32(b, 0);
    PutBig32(b, 3);
    rmwrite::PutBytes(b, "PROP", 4);
    PutBig32(b, 50);
    PutBig16(b, 0);
    for (int i = 0; i < 9; ++i) PutBig32(b, 0);
    PutBig32(b, 0);
    const size_t dataAt = b.size();
    rmwrite::PutBytes(b, "DATA", 4);
    PutBig32(b, 0);  // patched below
    PutBig16(b, 0);
    PutBig32(b, 0);  // packet count unknown: the list ends at a version other than 0 or 1
    PutBig32(b, 0);
    // Version 0: flags byte 2 is the keyframe bit.
    PutBig16(b, 0);
    PutBig16(b, 14);
    PutBig16(b, 3);
    PutBig32(b, 1234);
    b.insert(b.end(), {7, 2, 0xAA, 0xBB});
    // Version 1: u16 asm rule, then asm flags (2: keyframe), payload from byte 13.
    PutBig16(b, 1);
    PutBig16(b, 16);
    PutBig16(b, 3);
    PutBig32(b, 1300);
    PutBig16(b, 5);
    b.insert(b.end(), {2, 0xC1, 0xC2, 0xC3});
    PutBig16(b, 7);  // ends the list
    b.resize(b.size() + 20, 0);
    const uint32_t dataSize = uint32_t(b.size() - dataAt);
    for (int i = 0; i < 4; ++i) b[dataAt + 4 + i] = uint8_t(dataSize >> (24 - 8 * i));

    const rm::RmFile file = rmtest::OpenBytes(b);
    const std::vector<rm::Packet> packets = rmtest::ReadAll(file, -1).packets;
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].version, 0);
    EXPECT_EQ(packets[0].timeMs, 1234u);
    EXPECT_TRUE(packets[0].keyframe);
    EXPECT_EQ(packets[0].payload, (std::vector<uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(packets[1].version, 1);
    EXPECT_EQ(packets[1].streamNumber, 3);
    EXPECT_EQ(packets[1].asmRule, 5);
    EXPECT_TRUE(packets[1].keyframe);
    EXPECT_EQ(packets[1].payload, (std::vector<uint8_t>{0xC1, 0xC2, 0xC3}));
}

TEST(RmStreamHeaders, MultiRateWrapperGivesItsFirstHeader) {
    rm::MediaProperties stream;
    stream.mime = "audio/x-pn-multirate-realaudio";
    // "MLTI", 2 rules -> {0, 0}, 1 header of 4 bytes ".ra\xFD".
    stream.typeSpecific = {'M', 'L', 'T', 'I', 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, '.', 'r', 'a', 0xFD};
    EXPECT_EQ(rm::CodecHeaderOf(stream), (std::vector<uint8_t>{'.', 'r', 'a', 0xFD}));
    EXPECT_EQ(rm::KindOf(stream), rm::StreamKind::Audio);
    stream.typeSpecific.resize(18);
    EXPECT_THROW(rm::CodecHeaderOf(stream), rm::RmError);
}

TEST(RmStreamHeaders, StoredAudioFourccsMapToCatalogueRows) {
    const struct {
        uint32_t stored, catalogue;
    } cases[] = {
        {ChunkId('c', 'o', 'o', 'k'), ChunkId('C', 'O', 'O', 'K')}, {ChunkId('l', 'p', 'c', 'J'), ChunkId('1', '4', '_', '4')},
        {ChunkId('2', '8', '_', '8'), ChunkId('2', '8', '_', '8')}, {ChunkId('s', 'i', 'p', 'r'), ChunkId('S', 'I', 'P', 'R')},
        {ChunkId('r', 'a', 'c', 'p'), ChunkId('R', 'A', 'C', 'P')}, {ChunkId('a', 't', 'r', 'c'), ChunkId('A', 'T', 'R', 'C')},
    };
    for (const auto& c : cases) EXPECT_EQ(rm::CatalogueAudioFourcc(c.stored), c.catalogue) << rm::FourccText(c.stored);
}

TEST(RmStreamHeaders, ShortOrForeignHeadersAreRejected) {
    EXPECT_THROW(rm::ParseVideoHeader({0, 0, 0, 34, 'V', 'I', 'D', 'O', 'R', 'V'}), rm::RmError);
    EXPECT_THROW(rm::ParseVideoHeader(std::vector<uint8_t>(34, 0)), rm::RmError);
    EXPECT_THROW(rm::ParseAudioHeader({'.', 'r', 'a', 0xFD, 0, 5, 0, 0}), rm::RmError);
    EXPECT_THROW(rm::ParseAudioHeader({'.', 'r', 'a', 0xFD, 0, 6}), rm::RmError);
}

TEST(AudioRowSync, KeyframesAndRowCountsMarkSuperBlockStarts) {
    const struct {
        uint32_t rows;
        std::vector<bool> keyframes, sync;
    } cases[] = {
        {3, {true, false, false, true, false, false}, {true, false, false, true, false, false}},
        {3, {true, false, false, false, false, false, false}, {true, false, false, true, false, false, true}},
        {3, {true, false, true, false, false, false}, {true, false, true, false, false, true}},
        {1, {false, false, false}, {true, true, true}},
        {0, {false, false}, {true, true}},
    };
    for (const auto& c : cases) {
        rm::AudioRowSync rows(c.rows);
        std::vector<bool> sync;
        for (bool keyframe : c.keyframes) sync.push_back(rows.Next(keyframe));
        EXPECT_EQ(sync, c.sync) << "rows " << c.rows;
    }
}

}  // namespace

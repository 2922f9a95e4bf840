// SPDX-License-Identifier: LGPL-2.1-or-later
// The container reader on the project's own sample file and on files written by ffmpeg: chunk
// walk, headers, packet counts and times, reassembled frames; damaged headers rejected, and
// damaged or truncated packet lists giving every intact packet.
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

// Also builds codec and interleaver codes in the tests below, since these are packed from four
// characters in the same way as chunk ids.
constexpr uint32_t ChunkId(char a, char b, char c, char d) { return MakeFourcc(a, b, c, d); }

// Reduces the chunk list to its ids in stored order, so one vector comparison catches a missing,
// extra or misplaced chunk.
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
    explicit Sample(uint32_t frames) {
        options.frameCount = frames;
        bytes = rmwrite::MakeSampleFile(options, &facts);
    }
};

TEST(RmReaderSample, ChunksStreamsAndHeaders) {
    const Sample sample;
    const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
    // Several tests below address chunks by position and rely on this order: 1 is PROP, 3 and 4
    // are the video and audio MDPR, and the two INDX chunks follow DATA.
    EXPECT_EQ(ChunkIds(file), (std::vector<uint32_t>{rm::kChunkRmf, rm::kChunkProp, rm::kChunkCont, rm::kChunkMdpr,
                                                     rm::kChunkMdpr, rm::kChunkData, rm::kChunkIndx, rm::kChunkIndx}));
    EXPECT_EQ(file.Properties().numStreams, 2);
    EXPECT_EQ(file.Properties().numPackets, sample.facts.videoPackets + sample.facts.audioPackets);
    // The PROP offset points at the DATA chunk's own header, not at the first packet behind it.
    EXPECT_EQ(file.Properties().dataOffset, file.DataChunks().at(0).offset);
    EXPECT_EQ(file.Content().title, "rmvbdec sample");
    // An ASSERT, because the lines below index both streams and would read past the list if one
    // were missing.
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
    // The parsed codec is the upper-case catalogue spelling, the form CatalogueAudioFourcc returns
    // for a stored lower-case 'cook'.
    EXPECT_EQ(a.codecFourcc, ChunkId('C', 'O', 'O', 'K'));
    EXPECT_EQ(a.interleaver, ChunkId('g', 'e', 'n', 'r'));
    EXPECT_TRUE(a.IsInterleaved());
    EXPECT_EQ(a.sampleRate, 22050u);
    EXPECT_EQ(a.sampleSize, 16);
    EXPECT_EQ(a.channels, 1);
    // Six rows make one super-block, so with this file the audio sync test expects super-blocks to
    // start at rows 0, 6, 12 and so on.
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
    // 100 frames make a file larger than the reader's buffer (1 MiB): it is read across refills.
    for (const uint32_t frames : {30u, 100u}) {
        SCOPED_TRACE(::testing::Message() << frames << " frames");
        const Sample sample(frames);
        const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
        const rmtest::FileContents all = rmtest::ReadAll(file, 0);
        uint32_t video = 0, audio = 0, previousTime = 0;
        for (const rmtest::StoredPacket& packet : all.packets) {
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
        EXPECT_TRUE(all.damage.empty());
    }
}

// Payload bytes of a frame, without its segment table.
std::vector<uint8_t> PayloadOf(const rm::VideoFrame& frame) {
    // Counts back from the end, so the size of the segment table does not matter. Frames cut into
    // different numbers of pieces can then be compared by content, where comparing whole packets
    // would fail on the tables alone.
    return std::vector<uint8_t>(frame.packet.end() - ptrdiff_t(frame.PayloadSize()), frame.packet.end());
}

TEST(RmReaderSample, PackedAndLossyVideoLayouts) {
    const Sample plain;
    const std::vector<rm::VideoFrame> reference = rmtest::ReadAll(rmtest::OpenBytes(plain.bytes), 0).frames;
    ASSERT_EQ(reference.size(), 30u);

    // Several whole frames to a packet: each keeps the time its piece carries.
    rmwrite::SampleFileOptions packed;
    // The larger piece size goes with the packing: at the default size a frame split into
    // fragments could not travel whole beside others in one packet.
    packed.framesPerPacket = 4;
    packed.maxPiece = 20000;
    rmwrite::SampleFileFacts packedFacts;
    const rmtest::FileContents p = rmtest::ReadAll(rmtest::OpenBytes(rmwrite::MakeSampleFile(packed, &packedFacts)), 0);
    EXPECT_LT(packedFacts.videoPackets, 25u);  // 35 with one frame to a packet
    ASSERT_EQ(p.frames.size(), 30u);
    for (size_t i = 0; i < p.frames.size(); ++i) {
        // The time has to come from each piece. Taking the packet's time instead would give all
        // the frames that share a packet the same value.
        EXPECT_EQ(p.frames[i].timeMs, i * 100) << i;
        EXPECT_EQ(PayloadOf(p.frames[i]), PayloadOf(reference[i])) << i;
    }

    // Every seventh video packet lost: the frames that lost a fragment are dropped and counted,
    // the others come through unchanged.
    rmwrite::SampleFileOptions lossy;
    lossy.loseEveryVideoPacket = 7;
    rmwrite::SampleFileFacts lossyFacts;
    const rmtest::FileContents l = rmtest::ReadAll(rmtest::OpenBytes(rmwrite::MakeSampleFile(lossy, &lossyFacts)), 0);
    EXPECT_EQ(lossyFacts.videoPacketsLost, 10u);
    EXPECT_GT(l.droppedFrames, 0u);
    // The sum may fall short of 30, since a frame with no packet left may leave no trace to count.
    // It must not exceed 30, which would mean a frame was both delivered and dropped.
    EXPECT_LT(l.frames.size() + l.droppedFrames, 30u + 1);
    EXPECT_LT(l.frames.size(), 30u);
    for (const rm::VideoFrame& frame : l.frames) {
        // Dropped frames leave gaps, so the position in l.frames no longer names the frame. Its
        // time does: 1200 ms is frame 12 of the reference.
        const size_t i = frame.timeMs / 100;
        ASSERT_LT(i, reference.size());
        // Whole packets are compared here, segment tables included, because the lossy file uses
        // the same piece size as the plain one.
        EXPECT_EQ(frame.packet, reference[i].packet) << "frame " << i;
    }
    EXPECT_TRUE(l.damage.empty()) << "lost packets leave a well-formed file";
}

TEST(RmReaderSample, AudioSyncFlagsFallOnSuperBlockStarts) {
    const Sample sample;
    const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
    const rm::AudioHeader header = rm::ParseAudioHeader(rm::CodecHeaderOf(file.Streams()[1]));
    // The tracker keeps its row count between calls, so it has to see every audio packet once and
    // in file order. That is why the loop skips other streams before it calls Next.
    rm::AudioRowSync rows(header.subPacketH);
    uint32_t row = 0;
    for (const rmtest::StoredPacket& packet : rmtest::ReadAll(file, 0).packets) {
        if (packet.streamNumber != 1) continue;
        EXPECT_EQ(packet.payload.size(), header.frameSize);
        // The right-hand side is worked out from the row number alone, which checks that the
        // file's keyframe flags agree with the row count: true at rows 0, 6 and 12, false between
        // them.
        EXPECT_EQ(rows.Next(packet.keyframe), row % header.subPacketH == 0) << "row " << row;
        ++row;
    }
}

TEST(RmReaderFfmpeg, Rv20With144Audio) {
    const rm::RmFile file = rm::RmFile::OpenPath(rmtest::DataFile("rv20_144.rm"));
    // Unlike the sample file, this one has no INDX chunks, so it also shows that a file opens
    // without an index.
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
    // The parser keeps both codes: storedFourcc as the header spells it, and codecFourcc as the
    // catalogue name it maps to.
    EXPECT_EQ(a.storedFourcc, ChunkId('l', 'p', 'c', 'J'));
    EXPECT_EQ(a.codecFourcc, ChunkId('1', '4', '_', '4'));
    EXPECT_EQ(a.interleaver, ChunkId('I', 'n', 't', '0'));
    // An interleaver code alone does not mean interleaving: 'Int0' has to count as not
    // interleaved, while the sample file's 'genr' does.
    EXPECT_FALSE(a.IsInterleaved());
    EXPECT_EQ(a.sampleRate, 8000u);
    EXPECT_EQ(a.sampleSize, 16);  // at offset 52 of a version 4 header
    EXPECT_EQ(a.channels, 1);

    // The DATA chunk's declared size runs past the file's end; its packet count decides.
    const rmtest::FileContents all = rmtest::ReadAll(file, 0);
    EXPECT_EQ(all.packets.size(), file.Properties().numPackets);
    // 61 is the 51 audio packets counted below plus 10 video packets, one for each frame.
    EXPECT_EQ(all.packets.size(), 61u);
    size_t audio = 0;
    for (const rmtest::StoredPacket& packet : all.packets) {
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

TEST(RmReaderFfmpeg, PackedFramesTakeTheTimesFfmpegGivesThem) {
    // rv20_144.rm's frames three to a packet (data/README.md): ffmpeg's demuxer gives them the
    // times of their pieces, 100 ms apart, and the keyframe flag to each packet's first frame.
    const rmtest::FileContents plain = rmtest::ReadAll(rm::RmFile::OpenPath(rmtest::DataFile("rv20_144.rm")), 0);
    const rmtest::FileContents packed = rmtest::ReadAll(rm::RmFile::OpenPath(rmtest::DataFile("rv20_packed.rm")), 0);
    EXPECT_TRUE(packed.damage.empty());
    // The 51 audio packets are unchanged. Ten frames at three to a packet need four video packets,
    // the last holding a single frame.
    EXPECT_EQ(packed.packets.size(), 51u + 4u);
    ASSERT_EQ(packed.frames.size(), plain.frames.size());
    for (size_t i = 0; i < packed.frames.size(); ++i) {
        EXPECT_EQ(packed.frames[i].timeMs, i * 100) << i;
        // The flag belongs to the packet, so frames 0, 3, 6 and 9, the first of their packets,
        // carry it and the others do not.
        EXPECT_EQ(packed.frames[i].keyframe, i % 3 == 0) << i;
        // Packing must leave no trace in the result: the segment table and the payload both equal
        // those of the file with one frame to a packet.
        EXPECT_EQ(packed.frames[i].packet, plain.frames[i].packet) << i;
    }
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
        // Each time is the exact one cut down to whole milliseconds: frame 1 is at 66, frame 2 at
        // 133 and frame 14 at 933. Adding up a rounded step of 66 would give 924 for the last.
        EXPECT_EQ(all.frames[i].timeMs, uint32_t(i * 1000 / 15)) << i;
        EXPECT_EQ(all.frames[i].SegmentCount(), 1u);
    }
    EXPECT_TRUE(all.frames[0].keyframe);
}

TEST(RmReaderFfmpeg, PipeWrittenFileIsReadToItsEnd) {
    // The DATA chunk declares no packets and only its own header: its packets run to the file's
    // end, the writer's end mark there is no damage, and the reader says once what it did.
    const rm::RmFile piped = rm::RmFile::OpenPath(rmtest::DataFile("rv10_pipe.rm"));
    ASSERT_EQ(piped.DataChunks().size(), 1u);
    EXPECT_EQ(piped.DataChunks()[0].numPackets, 0u);
    EXPECT_TRUE(piped.DataChunks()[0].readToFileEnd);
    ASSERT_EQ(piped.Notes().size(), 1u);
    EXPECT_NE(piped.Notes()[0].find("declares no packets and 18 bytes, but packets follow it"), std::string::npos);
    const rmtest::FileContents got = rmtest::ReadAll(piped, 0);
    const rmtest::FileContents want = rmtest::ReadAll(rm::RmFile::OpenPath(rmtest::DataFile("rv10.rm")), 0);
    EXPECT_TRUE(got.damage.empty()) << got.damage.front().reason;
    EXPECT_EQ(got.totals.regions, 0u);
    ASSERT_EQ(got.packets.size(), want.packets.size());
    ASSERT_EQ(got.frames.size(), want.frames.size());
    for (size_t i = 0; i < got.frames.size(); ++i) {
        EXPECT_EQ(got.frames[i].timeMs, want.frames[i].timeMs) << i;
        EXPECT_EQ(got.frames[i].packet, want.frames[i].packet) << i;
    }
    // A file that declares its packets is read as declared: rv10.rm's end mark lies past them.
    EXPECT_FALSE(rm::RmFile::OpenPath(rmtest::DataFile("rv10.rm")).DataChunks()[0].readToFileEnd);
    // So is one that declares no packets but its true size, with its index behind it.
    std::vector<uint8_t> sample = rmwrite::MakeSampleFile({}, nullptr);
    const rmtest::FileContents declared = rmtest::ReadAll(rmtest::OpenBytes(sample), 0);
    const size_t data = size_t(rmtest::OpenBytes(sample).DataChunks()[0].offset);
    std::fill_n(sample.begin() + ptrdiff_t(data) + 10, 4, 0);  // the packet count
    const rm::RmFile uncounted = rmtest::OpenBytes(sample);
    EXPECT_FALSE(uncounted.DataChunks()[0].readToFileEnd);
    EXPECT_TRUE(uncounted.Notes().empty());
    const rmtest::FileContents read = rmtest::ReadAll(uncounted, 0);
    EXPECT_TRUE(read.damage.empty());
    EXPECT_EQ(read.packets.size(), declared.packets.size());
}

// Copies of the sample file with damaged headers: each is rejected with an RmError naming the
// fault when it is opened, never by reading stray memory.
struct Corruption {
    const char* name;
    // Gets a private copy of the bytes to damage and the undamaged file to find places in. The
    // offsets hold because the copy starts out identical to the file that was opened.
    std::function<void(std::vector<uint8_t>&, const rm::RmFile&)> apply;
    // A part of the expected error text. It ties each case to its own fault, so a file rejected
    // for some other reason still fails the test.
    const char* message;
};

// Overwrites width bytes in place, most significant first: 0x00100000 with width 4 becomes 00 10
// 00 00. Width is 1 to 4, a narrower one keeps only the low bytes, and at + width must lie inside
// the vector.
void PutBig(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

const Corruption kCorruptions[] = {
    {"empty file", [](std::vector<uint8_t>& b, const rm::RmFile&) { b.clear(); }, "not a RealMedia file"},
    {"another format", [](std::vector<uint8_t>& b, const rm::RmFile&) { std::memcpy(b.data(), "RIFF", 4); },
     "not a RealMedia file"},
    {"the signature's last byte", [](std::vector<uint8_t>& b, const rm::RmFile&) { b[3] = 'X'; }, "not a RealMedia file"},
    {"cut inside the first chunk", [](std::vector<uint8_t>& b, const rm::RmFile&) { b.resize(6); }, "truncated"},
    {"cut inside the headers", [](std::vector<uint8_t>& b, const rm::RmFile&) { b.resize(100); }, "truncated"},
    {"cut inside the DATA header",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { b.resize(size_t(f.DataChunks()[0].offset) + 12); },
     "DATA header"},
    {"chunk smaller than its header",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { PutBig(b, size_t(f.Chunks()[1].offset) + 4, 4, 4); },
     "less than its own header"},
    {"chunk one byte short of its header",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { PutBig(b, size_t(f.Chunks()[1].offset) + 4, 9, 4); },
     "less than its own header"},
    {"stream header longer than its chunk",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) {
         // The MDPR's type-specific length is its chunk's last field but the header bytes.
         const rm::Chunk& mdpr = f.Chunks()[3];
         const size_t lengthAt = size_t(mdpr.offset + mdpr.size) - f.Streams()[0].typeSpecific.size() - 4;
         PutBig(b, lengthAt, 0x00100000, 4);
     },
     "corrupted"},
    {"no DATA chunk",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { std::memcpy(&b[size_t(f.DataChunks()[0].offset)], "XATA", 4); },
     "no DATA chunk"},
    {"duplicate stream number",
     [](std::vector<uint8_t>& b, const rm::RmFile& f) { PutBig(b, size_t(f.Chunks()[4].offset) + 10, 0, 2); },
     "two MDPR chunks"},
};

TEST(RmReaderCorrupted, StreamHeadersBeyondTheDeclaredCountAreIgnoredWithANote) {
    const Sample sample;
    std::vector<uint8_t> bytes = sample.bytes;
    const rm::RmFile pristine = rmtest::OpenBytes(bytes);
    ASSERT_EQ(pristine.Chunks()[1].id, rm::kChunkProp);
    PutBig(bytes, size_t(pristine.Chunks()[1].offset) + 10 + 36, 1, 2);  // PROP: one stream
    const rm::RmFile file = rmtest::OpenBytes(bytes);
    ASSERT_EQ(file.Streams().size(), 1u);
    EXPECT_EQ(file.Streams()[0].streamNumber, 0);
    EXPECT_EQ(file.FindStream(1), nullptr);
    ASSERT_EQ(file.Notes().size(), 1u);
    EXPECT_EQ(file.Notes()[0], "the stream header of stream 1 is ignored: the PROP chunk declares 1 streams");
    EXPECT_TRUE(pristine.Notes().empty());
    EXPECT_EQ(pristine.FindStream(0), &pristine.Streams()[0]);
    EXPECT_EQ(pristine.FindStream(1), &pristine.Streams()[1]);

    PutBig(bytes, size_t(pristine.Chunks()[1].offset) + 10 + 36, 0, 2);  // PROP: a count of 0 declares nothing
    const rm::RmFile uncounted = rmtest::OpenBytes(bytes);
    EXPECT_EQ(uncounted.Streams().size(), 2u);
    EXPECT_TRUE(uncounted.Notes().empty());
}

TEST(RmReaderCorrupted, ADamagedIndexChunkCostsOnlyItself) {
    // The first INDX chunk declares more records than it holds; its size is intact, so the walk
    // goes on to the second one.
    const Sample sample;
    std::vector<uint8_t> bytes = sample.bytes;
    const rm::RmFile pristine = rmtest::OpenBytes(bytes);
    // The index chunks are located in the undamaged file, because the damaged one may no longer
    // list them in a comparable way.
    std::vector<rm::Chunk> indexes;
    for (const rm::Chunk& chunk : pristine.Chunks()) {
        if (chunk.id == rm::kChunkIndx) indexes.push_back(chunk);
    }
    ASSERT_EQ(indexes.size(), 2u);
    // The record count is the first field behind the 10-byte chunk header. It becomes 65536, while
    // the size field at offset 4 stays as it was.
    PutBig(bytes, size_t(indexes[0].offset) + 10, 0x10000, 4);
    const rm::RmFile file = rmtest::OpenBytes(bytes);
    ASSERT_EQ(file.TrailingDamage().size(), 1u);
    // The region covers the whole chunk, header included, rather than only the records that could
    // not be read.
    EXPECT_EQ(file.TrailingDamage()[0].offset, indexes[0].offset);
    EXPECT_EQ(file.TrailingDamage()[0].length, indexes[0].size);
    EXPECT_NE(file.TrailingDamage()[0].reason.find("more than it holds"), std::string::npos);
    // The one index left must be the second chunk's, which the stream number below confirms.
    ASSERT_EQ(file.Indices().size(), 1u);
    EXPECT_EQ(file.Indices()[0].streamNumber, pristine.Indices()[1].streamNumber);
}

TEST(RmReaderCorrupted, DamagedHeadersAreRejectedWithAMessage) {
    const Sample sample;
    const rm::RmFile pristine = rmtest::OpenBytes(sample.bytes);
    for (const Corruption& c : kCorruptions) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = sample.bytes;
        // Each case damages a fresh copy, so faults do not add up from one row of the table to the
        // next.
        c.apply(bytes, pristine);
        // A try block rather than EXPECT_THROW, because the message has to be inspected. Only
        // RmError is caught; an exception of another type escapes and fails the test.
        try {
            rmtest::OpenBytes(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const rm::RmError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// A path that is no file: named as such, as unreadable, before anything is read.
TEST(RmReaderCorrupted, PathsThatAreNoFileAreUnreadable) {
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {rmtest::DataFile(""), "it is a folder, not a file"},
        {rmtest::DataFile("missing.rm"), "cannot open tools_test_data/missing.rm: "},
    };
    for (const auto& c : cases) {
        try {
            rm::RmFile::OpenPath(c.path);
            ADD_FAILURE() << c.path << " opened";
        } catch (const rm::RmError& error) {
            EXPECT_EQ(error.Fault(), rm::RmFault::Unreadable) << c.path;
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Damaged packet lists: every intact packet before and after the damage comes through, in order
// and unchanged, and the damage is reported once with where it is, how long, and what was wrong.
struct PacketDamage {
    const char* name;
    size_t packet;  // the packet the damage is done at (index in the pristine file)
    // Changes the bytes; returns the indexes of the pristine packets expected to come through.
    std::function<void(std::vector<uint8_t>&, const std::vector<rmtest::StoredPacket>&)> apply;
    // Decides which undamaged packets the test expects. Before is for cuts, where nothing follows
    // the damage; AllBut is for one bad packet the reader has to step over; All is for damage that
    // lies outside the packets.
    enum { AllBut, Before, All } comes;  // all but `packet`, those before it, or every packet
    const char* reason;                  // of the one region reported
    // A negative value means the region starts right behind the packet instead of at or after its
    // offset. The index case uses this to point at the first INDX chunk.
    int64_t regionStart;                 // from the damaged packet's offset
    int64_t regionLength;                // -1: to the file's end; -2: the damaged packet's length
    // Packets the declared count promises but the reader could not deliver. A cut at packet 150 of
    // 328 gives 178, while inserted garbage gives 0 because all 328 still arrive.
    uint32_t packetsSkipped;
};

// The packet's size in the file, header included: version 0 has a 12-byte header and version 1 a
// 13-byte one. Two payload bytes in version 0 make 14, three in version 1 make 16.
size_t LengthOf(const rmtest::StoredPacket& p) { return p.payload.size() + (p.version == 0 ? 12 : 13); }

// The packet numbers and the total of 328 are those of the default sample file, so a change to its
// options means revising this table. Inside a packet, the version is at offset 0, the length at 2
// and the stream number at 4, each 16 bits wide.
const PacketDamage kPacketDamage[] = {
    {"cut inside a packet header", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { b.resize(size_t(p[150].offset) + 5); },
     PacketDamage::Before, "cut short by the file's end", 0, -1, 328 - 150},
    {"cut inside a payload", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { b.resize(size_t(p[150].offset) + 40); },
     PacketDamage::Before, "the file ends first", 0, -1, 328 - 150},
    {"cut between two packets", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { b.resize(size_t(p[150].offset)); },
     PacketDamage::Before, "the file ends after 150 of the 328 packets", 0, 0, 328 - 150},
    {"a run of garbage between packets", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) {
         // 37 bytes in front of packet 150, the DATA chunk's size grown to hold them.
         std::vector<uint8_t> garbage(37);
         // A fixed pattern instead of random bytes, so a failure repeats exactly.
         for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(0x5A + 13 * i);
         // With version 1 in place the reader has to judge by the later fields. Bytes 2 and 3 are
         // 0x74 0x81, a length of 29825, and bytes 4 and 5 are 0x8E 0x9B, stream 36507, which the
         // file does not have.
         garbage[0] = 0;
         garbage[1] = 1;  // a version that looks right
         b.insert(b.begin() + ptrdiff_t(p[150].offset), garbage.begin(), garbage.end());
         // The DATA header takes 18 bytes: the id, the size, a 16-bit version, the packet count
         // and one more 32-bit field. The chunk therefore starts 18 bytes before packet 0.
         const size_t data = size_t(p[0].offset) - 18;
         // Without the larger size the last 37 bytes of the packet list would fall outside the
         // chunk, and the case would show a second fault.
         PutBig(b, data + 4, ((b[data + 4] << 24) | (b[data + 5] << 16) | (b[data + 6] << 8) | b[data + 7]) + 37, 4);
     },
     PacketDamage::All, "packet 150", 0, 37, 0},
    {"a length past the DATA chunk", 327,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) {
         // The index behind the last packet is still in the file.
         PutBig(b, size_t(p[327].offset) + 2, uint32_t(LengthOf(p[327]) + 100), 2);
     },
     PacketDamage::AllBut, "runs past the end of its DATA chunk", 0, -2, 1},
    {"a length below the header size", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[150].offset) + 2, 7, 2); },
     PacketDamage::AllBut, "less than its own header", 0, -2, 1},
    {"a packet of an unknown stream", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[150].offset) + 4, 7, 2); },
     PacketDamage::AllBut, "stream 7, which no MDPR chunk describes", 0, -2, 1},
    {"a bad packet version", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[150].offset), 0x3131, 2); },
     PacketDamage::AllBut, "has version 12593", 0, -2, 1},
    {"the first version past the known ones", 150,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[150].offset), 2, 2); },
     PacketDamage::AllBut, "has version 2", 0, -2, 1},
    {"the first packet damaged", 0,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[0].offset) + 4, 9, 2); },
     PacketDamage::AllBut, "stream 9", 0, -2, 1},
    {"the packet before the last damaged: the last one ends the DATA chunk", 326,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[326].offset) + 2, 3, 2); },
     PacketDamage::AllBut, "less than its own header", 0, -2, 1},
    {"the last packet damaged", 327,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { PutBig(b, size_t(p[327].offset) + 2, 3, 2); },
     PacketDamage::AllBut, "less than its own header", 0, -2, 1},
    {"cut inside the index", 327,
     [](std::vector<uint8_t>& b, const std::vector<rmtest::StoredPacket>& p) { b.resize(size_t(p[327].offset) + LengthOf(p[327]) + 30); },
     PacketDamage::All, "INDX", int64_t(-1), 30, 0},
};

TEST(RmReaderDamaged, IntactPacketsComeThroughAndTheDamageIsReportedOnce) {
    const Sample sample;
    const std::vector<rmtest::StoredPacket> pristine = rmtest::ReadAll(rmtest::OpenBytes(sample.bytes), 0).packets;
    // Stops here if the sample file changes, because the table's packet numbers would then point
    // at the wrong packets or past the end.
    ASSERT_EQ(pristine.size(), 328u);
    for (const PacketDamage& d : kPacketDamage) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes = sample.bytes;
        d.apply(bytes, pristine);
        const rmtest::FileContents got = rmtest::ReadAll(rmtest::OpenBytes(bytes), 0);

        // Indexes into the pristine list, so that each packet received can be matched to its
        // original even when one in the middle is missing.
        std::vector<size_t> expected;
        for (size_t i = 0; i < pristine.size(); ++i) {
            if (d.comes == PacketDamage::All || (d.comes == PacketDamage::AllBut && i != d.packet) ||
                (d.comes == PacketDamage::Before && i < d.packet)) {
                expected.push_back(i);
            }
        }
        // Has to stop the test on a mismatch, since the loop below indexes got.packets by the
        // expected count.
        ASSERT_EQ(got.packets.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const rmtest::StoredPacket& want = pristine[expected[i]];
            // Time, stream and payload are compared but not the offset, which the inserted garbage
            // moves by 37 for every packet behind it.
            ASSERT_EQ(got.packets[i].timeMs, want.timeMs) << "packet " << expected[i];
            ASSERT_EQ(got.packets[i].streamNumber, want.streamNumber) << "packet " << expected[i];
            ASSERT_EQ(got.packets[i].payload, want.payload) << "packet " << expected[i];
        }

        ASSERT_EQ(got.damage.size(), 1u);
        const rm::DamagedRegion& region = got.damage[0];
        EXPECT_NE(region.reason.find(d.reason), std::string::npos) << region.reason;
        const rmtest::StoredPacket& at = pristine[d.packet];
        const uint64_t start = d.regionStart >= 0 ? at.offset + uint64_t(d.regionStart) : at.offset + LengthOf(at);
        EXPECT_EQ(region.offset, start);
        // Measured on the damaged bytes, so for a cut the region ends where the shortened file
        // does. Cut at offset + 5, it is 5 bytes long.
        const uint64_t length = d.regionLength == -1   ? bytes.size() - start
                                : d.regionLength == -2 ? LengthOf(at)
                                                       : uint64_t(d.regionLength);
        EXPECT_EQ(region.length, length);
        // The totals come from the packet reader and cover the packet list. Damage in an INDX
        // chunk is found when the file is opened and reaches the list through TrailingDamage, so
        // it is left out of this check.
        if (region.offset < pristine.back().offset + LengthOf(pristine.back())) {
            EXPECT_EQ(got.totals.regions, 1u);
            EXPECT_EQ(got.totals.bytesSkipped, length);
            EXPECT_EQ(got.totals.packetsSkipped, d.packetsSkipped);
        }
    }
}

TEST(RmReaderDamaged, EveryTruncationKeepsThePacketsBeforeTheCut) {
    const Sample sample;
    const rm::RmFile pristineFile = rmtest::OpenBytes(sample.bytes);
    const std::vector<rmtest::StoredPacket> pristine = rmtest::ReadAll(pristineFile, 0).packets;
    // The dividing line of the test: a file cut before this offset lacks part of its headers and
    // must not open, while one cut at or behind it opens and gives whatever packets are whole.
    const uint64_t packetsBegin = pristineFile.DataChunks()[0].packetsBegin;
    std::vector<uint64_t> chunkEnds;
    for (const rm::Chunk& chunk : pristineFile.Chunks()) chunkEnds.push_back(chunk.offset + chunk.size);
    // Steps of 331 bytes spread the cuts over headers, payloads and indexes without opening the
    // file once for every byte. The full length is not reached, so every pass really shortens the
    // file.
    for (size_t cut = 1; cut < sample.bytes.size(); cut += 331) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const std::vector<uint8_t> bytes(sample.bytes.begin(), sample.bytes.begin() + cut);
        if (cut < packetsBegin) {
            EXPECT_THROW(rmtest::OpenBytes(bytes), rm::RmError);
            continue;
        }
        const rmtest::FileContents got = rmtest::ReadAll(rmtest::OpenBytes(bytes), 0);
        // Counts the packets that end at or before the cut. One ending exactly there is whole and
        // must be delivered.
        size_t whole = 0;
        while (whole < pristine.size() && pristine[whole].offset + LengthOf(pristine[whole]) <= cut) ++whole;
        ASSERT_EQ(got.packets.size(), whole);
        for (size_t i = 0; i < whole; ++i) ASSERT_EQ(got.packets[i].payload, pristine[i].payload) << i;
        // A cut exactly behind a chunk after DATA leaves a shorter, whole file.
        const bool clean = std::find(chunkEnds.begin(), chunkEnds.end(), cut) != chunkEnds.end();
        // Any other cut gives exactly one region, whether it falls in the packet list or in an
        // index.
        EXPECT_EQ(got.damage.size(), clean ? 0u : 1u);
    }
}

// A file larger than the reader's buffer (1 MiB) that ends one stray byte (not the zeros of an
// end mark) into a late packet's header: the buffer, refilled near the end, still holds older
// bytes behind the file's end, and none of them is taken for the rest of the header.
TEST(RmReaderDamaged, AStrayByteAfterALatePacketIsAHeaderCutShort) {
    const Sample sample(100);
    const std::vector<rmtest::StoredPacket> pristine = rmtest::ReadAll(rmtest::OpenBytes(sample.bytes), 0).packets;
    for (const size_t k : {pristine.size() - 1, pristine.size() - 40, pristine.size() - 200}) {
        SCOPED_TRACE(testing::Message() << "packet " << k);
        std::vector<uint8_t> bytes(sample.bytes.begin(), sample.bytes.begin() + ptrdiff_t(pristine[k].offset));
        bytes.push_back(0x01);
        const rmtest::FileContents got = rmtest::ReadAll(rmtest::OpenBytes(bytes), 0);
        EXPECT_EQ(got.packets.size(), k);
        ASSERT_EQ(got.damage.size(), 1u);
        EXPECT_NE(got.damage[0].reason.find("cut short by the file's end"), std::string::npos) << got.damage[0].reason;
    }
}

TEST(RmReaderPackets, VersionOnePacketsAndTheEndOfTheList) {
    using rmwrite::PutBig16;
    using rmwrite::PutBig32;
    // The file is written field by field, since the test needs version 1 packets, an unknown
    // packet count and a list ended by a marker.
    std::vector<uint8_t> b;
    rmwrite::PutBytes(b, ".RMF", 4);
    PutBig32(b, 18);
    PutBig16(b, 0);
    PutBig32(b, 0);
    PutBig32(b, 3);
    rmwrite::PutBytes(b, "PROP", 4);
    // 50 bytes: the 10-byte chunk header, nine 32-bit fields and the last word below, whose first
    // half is the stream count. That count is 0, yet the packets of stream 3 are expected, so a
    // zero count must not make its header ignored.
    PutBig32(b, 50);
    PutBig16(b, 0);
    for (int i = 0; i < 9; ++i) PutBig32(b, 0);
    PutBig32(b, 0);
    // Stream 3, with no name, MIME type or header: packets of a stream no MDPR names are damage.
    rmwrite::PutBytes(b, "MDPR", 4);
    // 46 bytes: the 10-byte chunk header, the stream number, seven 32-bit fields, two one-byte
    // string lengths and the 32-bit header length, the last three all zero.
    PutBig32(b, 46);
    PutBig16(b, 0);
    PutBig16(b, 3);
    for (int i = 0; i < 7; ++i) PutBig32(b, 0);
    b.insert(b.end(), {0, 0});
    PutBig32(b, 0);
    const size_t dataAt = b.size();
    rmwrite::PutBytes(b, "DATA", 4);
    PutBig32(b, 0);  // patched below
    PutBig16(b, 0);
    PutBig32(b, 0);  // packet count unknown: the list ends at a version other than 0 or 1
    PutBig32(b, 0);
    // Version 0: flags byte 2 is the keyframe bit.
    PutBig16(b, 0);
    // The length counts the 12 header bytes as well as the 2 of payload.
    PutBig16(b, 14);
    PutBig16(b, 3);
    PutBig32(b, 1234);
    b.insert(b.end(), {7, 2, 0xAA, 0xBB});
    // Version 1: u16 asm rule, then asm flags (2: keyframe), payload from byte 13.
    PutBig16(b, 1);
    // 13 header bytes and 3 of payload.
    PutBig16(b, 16);
    PutBig16(b, 3);
    PutBig32(b, 1300);
    PutBig16(b, 5);
    b.insert(b.end(), {2, 0xC1, 0xC2, 0xC3});
    // With no packet count declared, an unknown version is the normal end of the list and not
    // damage. In the table above the count is known, and there a bad version is reported.
    PutBig16(b, 7);  // ends the list
    // The zeros keep the marker away from the chunk's end, so it is the version that stops the
    // reader and not a lack of bytes.
    b.resize(b.size() + 20, 0);
    const uint32_t dataSize = uint32_t(b.size() - dataAt);
    // The size runs from the chunk's id to the end of the file: 18 + 14 + 16 + 2 + 20 = 70,
    // written most significant byte first.
    for (int i = 0; i < 4; ++i) b[dataAt + 4 + i] = uint8_t(dataSize >> (24 - 8 * i));

    const rm::RmFile file = rmtest::OpenBytes(b);
    // No stream number equals -1, so nothing is assembled into frames; these payloads are not
    // video pieces.
    const rmtest::FileContents all = rmtest::ReadAll(file, -1);
    EXPECT_TRUE(all.damage.empty());
    const std::vector<rmtest::StoredPacket>& packets = all.packets;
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
    // Leaves two of the four header bytes the wrapper declares. The unwrapped header must be
    // refused rather than returned short.
    stream.typeSpecific.resize(18);
    EXPECT_THROW(rm::CodecHeaderOf(stream), rm::RmError);
}

TEST(RmStreamHeaders, StoredAudioFourccsMapToCatalogueRows) {
    // Most stored codes only change to upper case. 'lpcJ' is the exception that needs a name of
    // its own, and '28_8' stays as it is.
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
    // The sample's headers cut anywhere before their last field read (26 and 70 bytes), and
    // the audio one with a version its layout does not have.
    const Sample sample;
    const rm::RmFile file = rmtest::OpenBytes(sample.bytes);
    const std::vector<uint8_t> video = rm::CodecHeaderOf(file.Streams()[0]);
    const std::vector<uint8_t> audio = rm::CodecHeaderOf(file.Streams()[1]);
    ASSERT_NO_THROW(rm::ParseVideoHeader(video));
    ASSERT_NO_THROW(rm::ParseAudioHeader(audio));
    for (size_t n = 0; n < 26; ++n) {
        EXPECT_THROW(rm::ParseVideoHeader(std::vector<uint8_t>(video.begin(), video.begin() + n)), rm::RmError) << n;
    }
    for (size_t n = 0; n < 70; ++n) {
        EXPECT_THROW(rm::ParseAudioHeader(std::vector<uint8_t>(audio.begin(), audio.begin() + n)), rm::RmError) << n;
    }
    std::vector<uint8_t> version2 = audio;
    version2[5] = 2;
    EXPECT_THROW(rm::ParseAudioHeader(version2), rm::RmError);
    // ".ra" with another fourth byte is no audio header, whatever else follows.
    rm::MediaProperties foreign;
    foreign.mime = "application/x-other";
    foreign.typeSpecific = {'.', 'r', 'a', 0xFC, 0, 5, 0, 0};
    EXPECT_EQ(rm::KindOf(foreign), rm::StreamKind::Other);
}

TEST(AudioRowSync, KeyframesAndRowCountsMarkSuperBlockStarts) {
    // Each case gives the rows in a super-block, the packets' keyframe flags and the starts
    // expected. In the second only packet 0 is flagged, so counting marks 3 and 6. In the third
    // the flag at packet 2 restarts the count, which puts the next start at 5. With 1 or 0 rows
    // every packet is a start.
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
        // A new tracker for each case, since the row count left from the previous one would shift
        // the starts.
        rm::AudioRowSync rows(c.rows);
        std::vector<bool> sync;
        for (bool keyframe : c.keyframes) sync.push_back(rows.Next(keyframe));
        EXPECT_EQ(sync, c.sync) << "rows " << c.rows;
    }
}

}  // namespace

// SPDX-License-Identifier: LGPL-2.1-or-later
// Fuzzes the RealMedia reader the tools use on untrusted files: the input is the file. Chunk
// walk, stream headers, the packet lists with their damage handling, video frame assembly and
// audio rows. Checks: damaged regions and packets lie inside the file, in file order and never
// overlapping; every payload and frame is live memory; a frame's segment table is sound and the
// frame is no larger than the bytes its stream's packets carried.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/rm/audio_rows.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"

namespace {

// Classes are told apart by substrings of the reader's reason text, so rewording a reason there
// makes its class go unnoted here without failing a check. The tests are independent: one reason
// may note several classes.
void NoteDamage(const std::string& reason) {
    if (reason.find("version") != std::string::npos) fuzz::Tried("reader: a packet of another version");
    if (reason.find("no MDPR") != std::string::npos) fuzz::Tried("reader: a packet of an unknown stream");
    if (reason.find("less than its own header") != std::string::npos) fuzz::Tried("reader: a packet shorter than its header");
    if (reason.find("past the end of its DATA") != std::string::npos) fuzz::Tried("reader: a packet past its DATA chunk");
    if (reason.find("file ends") != std::string::npos) fuzz::Tried("reader: a packet cut by the file's end");
    if (reason.find("cut short") != std::string::npos) fuzz::Tried("reader: a header cut short");
}

// streamBytes is the running payload total of the video stream up to the packet just added, so the
// size bound is cumulative and not per frame.
void CheckFrame(const rm::VideoFrame& frame, uint64_t streamBytes) {
    FUZZ_CHECK(!frame.packet.empty());
    fuzz::Touch(frame.packet.data(), frame.packet.size());
    const size_t segments = frame.SegmentCount();
    // One leading byte, then 8 bytes per segment: two segments need at least 17 bytes. This must
    // hold before the loop below indexes the table.
    FUZZ_CHECK(frame.packet.size() >= 1 + 8 * segments);
    FUZZ_CHECK(frame.PayloadSize() <= streamBytes);
    for (size_t i = 0; i < segments; ++i) {
        FUZZ_CHECK(frame.packet[1 + 8 * i] == 1);
        const uint32_t offset = frame.SegmentOffset(i);
        // Offsets start at 0 and rise strictly, so no two segments share a start. The first is
        // exempt from the bound below, which lets a frame with one segment and no payload pass.
        FUZZ_CHECK(i == 0 ? offset == 0 : offset > frame.SegmentOffset(i - 1));
        FUZZ_CHECK(i == 0 || offset < frame.PayloadSize());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint64_t fileSize = size;
    std::optional<rm::RmFile> file;
    try {
        // The source gets its own copy of the input, and the optional lets the file outlive the
        // try block.
        file.emplace(rm::RmFile::Open(std::make_unique<rm::MemorySource>(std::vector<uint8_t>(data, data + size))));
    } catch (const rm::RmError&) {
        fuzz::Tried("reader: a file refused at its headers");
        return 0;
    }
    for (const rm::DamagedRegion& region : file->TrailingDamage()) {
        FUZZ_CHECK(region.offset + region.length <= fileSize);
        fuzz::Tried("reader: a damaged chunk behind the packets");
    }

    // -1 means no stream of that kind chosen yet; the first one whose header parses is followed,
    // and packets of other streams only get the order and memory checks.
    int videoStream = -1, audioStream = -1;
    uint32_t rowsPerSuperBlock = 1;
    for (const rm::MediaProperties& stream : file->Streams()) {
        try {
            const rm::StreamKind kind = rm::KindOf(stream);
            const std::vector<uint8_t> header = rm::CodecHeaderOf(stream);
            if (kind == rm::StreamKind::Video && videoStream < 0) {
                rm::ParseVideoHeader(header);
                // Set only after the parse succeeds, so a header that throws leaves the place open
                // for a later video stream.
                videoStream = stream.streamNumber;
            } else if (kind == rm::StreamKind::Audio && audioStream < 0) {
                const rm::AudioHeader audio = rm::ParseAudioHeader(header);
                rm::CatalogueAudioFourcc(audio.storedFourcc);
                audioStream = stream.streamNumber;
                // Other audio keeps the initial 1 row per super block.
                if (!audio.IsAacFamily() && audio.IsInterleaved()) rowsPerSuperBlock = audio.subPacketH;
            }
        } catch (const rm::RmError&) {
            fuzz::Tried("reader: a damaged stream header");
        }
    }

    uint64_t lastEnd = 0;  // where the last packet or region ended
    size_t dataChunk = 0;
    // Packets and damaged regions share this one running end. After 20 bytes at offset 100, the
    // next item may start at 120 but not at 119. The loop can step over several DATA chunks at
    // once.
    auto inOrder = [&](uint64_t offset, uint64_t length) {
        // A new DATA chunk starts afresh; within one, everything follows what came before.
        while (dataChunk + 1 < file->DataChunks().size() && offset >= file->DataChunks()[dataChunk + 1].packetsBegin) {
            ++dataChunk;
            lastEnd = 0;
        }
        FUZZ_CHECK(offset >= lastEnd);
        FUZZ_CHECK(offset + length <= fileSize);
        lastEnd = offset + length;
    };
    // Runs while the reader advances; a region reported later than a packet that lies behind it
    // would fail the order check.
    rm::PacketReader reader(*file, [&](const rm::DamagedRegion& region) {
        inOrder(region.offset, region.length);
        NoteDamage(region.reason);
    });
    rm::VideoFrameAssembler assembler;
    rm::AudioRowSync rows(rowsPerSuperBlock);
    std::vector<rm::VideoFrame> frames;
    uint64_t videoBytes = 0;
    uint32_t packets = 0;
    rm::Packet packet;
    try {
        while (reader.Next(packet)) {
            ++packets;
            // The span includes the packet header, 12 bytes for version 0 and 13 otherwise: a
            // version 0 packet at 500 with 100 payload bytes ends at 612.
            inOrder(packet.offset, packet.payloadSize + (packet.version == 0 ? 12 : 13));
            fuzz::Touch(packet.payload, packet.payloadSize);
            if (int(packet.streamNumber) == videoStream) {
                // Added before the frames are checked, since a frame this packet completes may
                // contain its bytes.
                videoBytes += packet.payloadSize;
                frames.clear();
                if (!assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames).empty()) {
                    fuzz::Tried("reader: a video packet whose pieces contradict themselves");
                }
                for (const rm::VideoFrame& frame : frames) CheckFrame(frame, videoBytes);
            } else if (int(packet.streamNumber) == audioStream) {
                // The result is dropped; the call is made only to exercise the row tracking with
                // fuzzed keyframe flags.
                rows.Next(packet.keyframe);
            }
        }
    } catch (const rm::RmError&) {
        // A string literal is never null, so its negation is always false: reaching this line ends
        // the run with the text in the report.
        FUZZ_CHECK(!"a memory source never fails to read");
    }
    assembler.Finish();
    if (assembler.DroppedFrames() > 0) fuzz::Tried("reader: a frame missing a fragment");
    const rm::DamageTotals& damage = reader.Damage();
    FUZZ_CHECK(damage.bytesSkipped <= fileSize);
    if (damage.regions > 0 && packets > 0) fuzz::Tried("reader: packets on both sides of damage");
    return 0;
}

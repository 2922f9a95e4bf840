// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rm/rm_file.h"

#include "tools/rm/field_reader.h"

namespace rm {
namespace {

// Walks a RealMedia file chunk by chunk from offset 0 and collects what its headers say. Open
// drives the loop: WalkChunk reads one preamble, records the chunk, then hands a DATA chunk to
// ReadDataHeader and other bodies to ReadChunk, which picks a parser by id. Each step moves the
// shared offset forward, so the loop ends. Before a DATA chunk has been stored, a fault refuses
// the file; afterwards NoteTrailingDamage records it and chooses where the walk resumes. Order
// matters, since a PROP chunk limits only the stream headers that come after it.
constexpr uint32_t kPreambleSize = 10;  // fourcc, size, object version
// 18 bytes: the preamble, the u32 packet count and four more bytes that are not used here. Packets
// begin right behind them.
constexpr uint32_t kDataHeaderSize = kPreambleSize + 8;
// A header chunk larger than this is taken as damage rather than read into memory.
constexpr uint32_t kMaxHeaderChunk = 16u << 20;
// One slot for each value a uint16_t can hold, so a stream number indexes the table without a
// range check.
constexpr size_t kStreamNumbers = 0x10000;

std::string At(uint64_t offset) { return " at offset " + std::to_string(offset); }

std::string LengthPrefixed16(FieldReader& in) { return in.Text(in.U16()); }
std::string LengthPrefixed8(FieldReader& in) { return in.Text(in.U8()); }

// Decides only whether bytes look like a chunk, for resuming after damage and for finding where
// DATA ends. The normal walk still steps over an unknown id by its declared size.
bool KnownChunk(uint32_t id) {
    return id == kChunkRmf || id == kChunkProp || id == kChunkMdpr || id == kChunkCont || id == kChunkData ||
           id == kChunkIndx;
}

[[noreturn]] void Truncated(const std::string& what) { throw RmError(RmFault::Truncated, "the file is truncated: " + what); }
[[noreturn]] void Corrupted(const std::string& what) { throw RmError(RmFault::Corrupted, "the file is corrupted: " + what); }

}  // namespace

// Takes the lowest byte first, the order in which the characters stand in the file.
std::string FourccText(uint32_t code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((code >> shift) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    }
    return text;
}

// The table stays empty until the first stream is stored, hence the test before indexing. The
// result points into streams_, so adding a stream can invalidate it.
const MediaProperties* RmFile::FindStream(uint16_t number) const {
    if (streamIndex_.empty() || streamIndex_[number] < 0) return nullptr;
    return &streams_[size_t(streamIndex_[number])];
}

RmFile RmFile::OpenPath(const std::filesystem::path& path) { return Open(std::make_unique<FileSource>(path)); }

RmFile RmFile::Open(std::unique_ptr<ByteSource> source) {
    RmFile file;
    file.source_ = std::move(source);
    const uint64_t fileSize = file.source_->Size();

    // Tested here because the loop would not run at all for an empty file, which would then be
    // reported as lacking a PROP chunk.
    if (fileSize == 0) throw RmError(RmFault::NotRealMedia, "not a RealMedia file (it is empty)");
    uint64_t offset = 0;
    while (offset < fileSize) {
        // Past the packets a damaged chunk costs the index, not the file.
        const bool pastData = !file.data_.empty();
        try {
            // pastData was taken before this call, so a fault in the first DATA header itself
            // still refuses the file.
            file.WalkChunk(offset);
        } catch (const RmError& error) {
            if (!pastData) throw;
            offset = file.NoteTrailingDamage(offset, error);
        }
    }

    if (!file.haveProperties_) Corrupted("it has no PROP chunk");
    if (file.data_.empty()) {
        throw RmError(RmFault::Corrupted, "the file is corrupted or truncated: it has no DATA chunk");
    }
    return file;
}

uint64_t RmFile::NoteTrailingDamage(uint64_t offset, const RmError& error) {
    const uint64_t fileSize = source_->Size();
    // WalkChunk stores a chunk only after its preamble passed the size check. A match on offset
    // therefore means its size is at least 10 and belongs to this chunk, not the one before.
    const bool preambleRead = !chunks_.empty() && chunks_.back().offset == offset;
    // Bytes that do not begin with a chunk name are not a chunk cut short, whatever their
    // length: they are something else behind the file's chunks.
    uint8_t id[4] = {};
    const size_t got = source_->ReadAt(offset, id, sizeof id);
    // Fewer than four bytes give code 0, which is no known chunk, so a stray tail of one to three
    // bytes is reported as foreign data.
    const uint32_t code = got == sizeof id ? MakeFourcc(char(id[0]), char(id[1]), char(id[2]), char(id[3])) : 0;
    if (!KnownChunk(code)) {
        // The entry was made from bytes that are no chunk, so it must not stay in Chunks().
        if (preambleRead) chunks_.pop_back();
        trailingDamage_.push_back({offset, fileSize - offset,
                                   std::to_string(fileSize - offset) + " bytes after the last chunk" +
                                       " are not a RealMedia chunk"});
        return fileSize;
    }
    // In a 2000-byte file, a bad chunk at 1000 declaring 50 bytes costs 1000 to 1050, and the walk
    // resumes at 1050. Declaring 5000 puts the end at 6000, so the region covers the remaining
    // 1000 bytes and the walk stops.
    const uint64_t end = preambleRead ? offset + chunks_.back().size : fileSize;
    const bool sizeKnown = end <= fileSize && end > offset;
    trailingDamage_.push_back({offset, (sizeKnown ? end : fileSize) - offset, error.what()});
    return sizeKnown ? end : fileSize;
}

void RmFile::WalkChunk(uint64_t& offset) {
    ByteSource& in = *source_;
    const uint64_t fileSize = in.Size();
    uint8_t preamble[kPreambleSize];
    const size_t got = in.ReadAt(offset, preamble, sizeof preamble);
    // Comes before the short-preamble test, so a tiny foreign file is called not RealMedia, while
    // one holding just ".RMF" is called truncated.
    if (offset == 0 && (got < 4 || preamble[0] != '.' || preamble[1] != 'R' || preamble[2] != 'M' ||
                        preamble[3] != 'F')) {
        throw RmError(RmFault::NotRealMedia, "not a RealMedia file (it does not start with a .RMF chunk)");
    }
    if (got < kPreambleSize) Truncated("chunk header" + At(offset) + " is cut short");
    FieldReader head(preamble, sizeof preamble, "chunk header");
    Chunk chunk;
    chunk.id = head.Fourcc();
    chunk.size = head.U32();
    chunk.version = head.U16();
    chunk.offset = offset;
    const std::string name = "chunk " + FourccText(chunk.id) + At(offset);
    // Also guarantees progress, since a size of 0 would leave the walk at the same offset, and
    // keeps the body size below from wrapping.
    if (chunk.size < kPreambleSize) {
        Corrupted(name + " declares " + std::to_string(chunk.size) + " bytes, less than its own header");
    }
    const uint64_t declaredEnd = offset + chunk.size;
    // Stored before the remaining checks because NoteTrailingDamage looks here for the size of a
    // chunk that fails them.
    chunks_.push_back(chunk);

    // Handled before the check against the file size, because a DATA chunk may declare more than
    // the file holds. The offset may then pass the file's end, which simply ends the loop in Open.
    if (chunk.id == kChunkData) {
        ReadDataHeader(chunk);
        offset = data_.back().readToFileEnd ? fileSize : declaredEnd;
        return;
    }
    if (declaredEnd > fileSize) {
        Truncated(name + " declares " + std::to_string(chunk.size) + " bytes but only " +
                  std::to_string(fileSize - offset) + " remain");
    }
    if (chunk.size > kMaxHeaderChunk) Corrupted(name + " declares an implausible " + std::to_string(chunk.size) + " bytes");
    std::vector<uint8_t> body(chunk.size - kPreambleSize);
    // The range was already found to lie inside the file, so a short read is a system failure, not
    // truncation. A chunk of exactly 10 bytes has no body and skips the read.
    if (!body.empty() && in.ReadAt(offset + kPreambleSize, body.data(), body.size()) != body.size()) {
        throw RmError(RmFault::Unreadable, "the file cannot be read: " + name + " could not be read in full");
    }
    ReadChunk(chunk, body);
    offset = declaredEnd;
}

void RmFile::ReadDataHeader(const Chunk& chunk) {
    uint8_t body[8];
    if (source_->ReadAt(chunk.offset + kPreambleSize, body, sizeof body) != sizeof body) {
        Truncated("the DATA header" + At(chunk.offset) + " is cut short");
    }
    FieldReader data(body, sizeof body, "DATA header");
    DataChunk dataChunk;
    dataChunk.offset = chunk.offset;
    dataChunk.numPackets = data.U32();
    dataChunk.packetsBegin = chunk.offset + kDataHeaderSize;
    // Some writers declare a DATA size a little past the file's end; whether packets are
    // missing is decided by reading them.
    const uint64_t declaredEnd = chunk.offset + chunk.size;
    const uint64_t fileSize = source_->Size();
    dataChunk.end = declaredEnd < fileSize ? declaredEnd : fileSize;
    // A declared size of 10 to 17 ends before the first packet; raising the end makes the range
    // empty instead of negative.
    if (dataChunk.end < dataChunk.packetsBegin) dataChunk.end = dataChunk.packetsBegin;
    if (dataChunk.numPackets == 0 && dataChunk.end < fileSize && !ChunkFollows(dataChunk.end)) {
        // Nothing declared and something other than a chunk behind it: the packets go on to the
        // file's end, as ffmpeg's demuxer reads such a file.
        dataChunk.readToFileEnd = true;
        notes_.push_back("the DATA chunk" + At(chunk.offset) + " declares no packets and " + std::to_string(chunk.size) +
                         " bytes, but packets follow it (a file written to a pipe or live): read to the file's end");
        dataChunk.end = fileSize;
    }
    data_.push_back(dataChunk);
}

bool RmFile::ChunkFollows(uint64_t offset) const {
    uint8_t id[4] = {};
    // One to three bytes at the end cannot name a chunk, so they count as something other than a
    // chunk.
    if (source_->ReadAt(offset, id, sizeof id) != sizeof id) return false;
    return KnownChunk(MakeFourcc(char(id[0]), char(id[1]), char(id[2]), char(id[3])));
}

void RmFile::ReadChunk(const Chunk& chunk, const std::vector<uint8_t>& body) {
    const std::string where = FourccText(chunk.id) + " chunk" + At(chunk.offset);
    FieldReader in(body.data(), body.size(), where.c_str());
    // The body was read whole: whatever does not fit in it is a contradiction, not a cut.
    try {
        switch (chunk.id) {
        case kChunkProp: ReadProperties(in); break;
        case kChunkMdpr: ReadMediaProperties(in); break;
        case kChunkCont: ReadContent(in); break;
        case kChunkIndx: ReadIndex(in, where); break;
        default:
            // .RMF (file version and header count, which a host needs neither of) and unknown
            // chunks are skipped by their size.
            break;
        }
    } catch (const RmError& error) {
        // Gives every parser fault the kind Corrupted, whichever kind it was thrown with.
        Corrupted(error.what());
    }
}

void RmFile::ReadProperties(FieldReader& in) {
    FileProperties& p = properties_;
    p.maxBitRate = in.U32();
    p.avgBitRate = in.U32();
    p.maxPacketSize = in.U32();
    p.avgPacketSize = in.U32();
    p.numPackets = in.U32();
    p.durationMs = in.U32();
    p.prerollMs = in.U32();
    p.indexOffset = in.U32();
    p.dataOffset = in.U32();
    p.numStreams = in.U16();
    p.flags = in.U16();
    // Set last, so a PROP chunk too short for its fields does not count as present.
    haveProperties_ = true;
}

void RmFile::ReadMediaProperties(FieldReader& in) {
    // Filled locally and stored at the very end, so a fault halfway leaves streams_ and its index
    // as they were.
    MediaProperties s;
    s.streamNumber = in.U16();
    s.maxBitRate = in.U32();
    s.avgBitRate = in.U32();
    s.maxPacketSize = in.U32();
    s.avgPacketSize = in.U32();
    s.startTimeMs = in.U32();
    s.prerollMs = in.U32();
    s.durationMs = in.U32();
    s.name = LengthPrefixed8(in);
    s.mime = LengthPrefixed8(in);
    const uint32_t length = in.U32();
    const uint8_t* bytes = in.Bytes(length);
    s.typeSpecific.assign(bytes, bytes + length);
    // Comes before the count limit, so a repeated number is an error even when the header would
    // have been ignored.
    if (FindStream(s.streamNumber) != nullptr) {
        throw RmError(RmFault::Corrupted, "two MDPR chunks describe stream " + std::to_string(s.streamNumber));
    }
    // A stream count of 0 declares nothing; any other is the most stream headers the file has.
    if (haveProperties_ && properties_.numStreams != 0 && streams_.size() >= properties_.numStreams) {
        notes_.push_back("the stream header of stream " + std::to_string(s.streamNumber) + " is ignored: the PROP chunk declares " +
                         std::to_string(properties_.numStreams) + " streams");
        return;
    }
    // Allocated with the first stream and filled with -1, because 0 is a valid index into
    // streams_.
    if (streamIndex_.empty()) streamIndex_.assign(kStreamNumbers, -1);
    // Must precede the push_back: the size before it is the index the new stream gets.
    streamIndex_[s.streamNumber] = int32_t(streams_.size());
    streams_.push_back(std::move(s));
}

void RmFile::ReadContent(FieldReader& in) {
    content_.title = LengthPrefixed16(in);
    content_.author = LengthPrefixed16(in);
    content_.copyright = LengthPrefixed16(in);
    content_.comment = LengthPrefixed16(in);
}

void RmFile::ReadIndex(FieldReader& in, const std::string& where) {
    StreamIndex index;
    const uint32_t count = in.U32();
    index.streamNumber = in.U16();
    in.U32();  // next index header: every INDX chunk is found by the walk anyway
    // A record is 14 bytes: a u16 and three u32. The product needs 64 bits, as 306783379 records
    // would wrap to 10 in 32 bits and pass. Testing first also keeps a false count from reserving
    // huge memory.
    if (uint64_t(count) * 14 > in.Remaining()) {
        throw RmError(RmFault::Corrupted, where + " declares " + std::to_string(count) + " records, more than it holds");
    }
    index.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Leading u16 of the record, read only to reach the time.
        in.U16();
        IndexRecord record;
        record.timeMs = in.U32();
        record.packetOffset = in.U32();
        record.packetNumber = in.U32();
        index.records.push_back(record);
    }
    indices_.push_back(std::move(index));
}

}  // namespace rm

#include "tools/rm/rm_file.h"

#include "tools/rm/field_reader.h"
#include "tools/rm/rm_error.h"

namespace rm {
namespace {

constexpr uint32_t kPreambleSize = 10;  // fourcc, size, object version
constexpr uint32_t kDataHeaderSize = kPreambleSize + 8;
// A header chunk larger than this is taken as damage rather than read into memory.
constexpr uint32_t kMaxHeaderChunk = 16u << 20;

std::string At(uint64_t offset) { return " at offset " + std::to_string(offset); }

std::string LengthPrefixed16(FieldReader& in) { return in.Text(in.U16()); }
std::string LengthPrefixed8(FieldReader& in) { return in.Text(in.U8()); }

}  // namespace

std::string FourccText(uint32_t code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((code >> shift) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    }
    return text;
}

const MediaProperties* RmFile::FindStream(uint16_t number) const {
    for (const MediaProperties& stream : streams_) {
        if (stream.streamNumber == number) return &stream;
    }
    return nullptr;
}

RmFile RmFile::OpenPath(const std::filesystem::path& path) { return Open(std::make_unique<FileSource>(path)); }

RmFile RmFile::Open(std::unique_ptr<ByteSource> source) {
    RmFile file;
    file.source_ = std::move(source);
    ByteSource& in = *file.source_;
    const uint64_t fileSize = in.Size();

    if (fileSize == 0) throw RmError("not a RealMedia file (it is empty)");
    uint64_t offset = 0;
    while (offset < fileSize) {
        // Past the packets a damaged chunk costs the index, not the file: it is noted and, when
        // its size cannot be trusted, the walk ends there.
        const bool pastData = !file.data_.empty();
        try {
            file.WalkChunk(offset);
        } catch (const RmError& error) {
            if (!pastData) throw;
            const uint64_t end = file.chunks_.empty() || file.chunks_.back().offset != offset
                                     ? fileSize
                                     : offset + file.chunks_.back().size;
            const bool sizeKnown = end <= fileSize && end > offset;
            file.trailingDamage_.push_back({offset, (sizeKnown ? end : fileSize) - offset, error.what()});
            if (!sizeKnown || end == fileSize) break;
            offset = end;
        }
    }

    if (!file.haveProperties_) throw RmError("the file is corrupted: it has no PROP chunk");
    if (file.data_.empty()) throw RmError("the file is corrupted or truncated: it has no DATA chunk");
    return file;
}

void RmFile::WalkChunk(uint64_t& offset) {
    ByteSource& in = *source_;
    const uint64_t fileSize = in.Size();
    uint8_t preamble[kPreambleSize];
    const size_t got = in.ReadAt(offset, preamble, sizeof preamble);
    if (offset == 0 && (got < 4 || preamble[0] != '.' || preamble[1] != 'R' || preamble[2] != 'M' ||
                        preamble[3] != 'F')) {
        throw RmError("not a RealMedia file (it does not start with a .RMF chunk)");
    }
    if (got < kPreambleSize) {
        throw RmError("the file is truncated: chunk header" + At(offset) + " is cut short");
    }
    FieldReader head(preamble, sizeof preamble, "chunk header");
    Chunk chunk;
    chunk.id = head.Fourcc();
    chunk.size = head.U32();
    chunk.version = head.U16();
    chunk.offset = offset;
    const std::string name = "chunk " + FourccText(chunk.id) + At(offset);
    if (chunk.size < kPreambleSize) {
        throw RmError("the file is corrupted: " + name + " declares " + std::to_string(chunk.size) +
                      " bytes, less than its own header");
    }
    const uint64_t declaredEnd = offset + chunk.size;
    chunks_.push_back(chunk);

    if (chunk.id == kChunkData) {
        uint8_t body[8];
        if (in.ReadAt(offset + kPreambleSize, body, sizeof body) != sizeof body) {
            throw RmError("the file is truncated: the DATA header" + At(offset) + " is cut short");
        }
        FieldReader data(body, sizeof body, "DATA header");
        DataChunk dataChunk;
        dataChunk.offset = offset;
        dataChunk.numPackets = data.U32();
        dataChunk.packetsBegin = offset + kDataHeaderSize;
        // Some writers declare a DATA size a little past the file's end; whether packets are
        // missing is decided by reading them.
        dataChunk.end = declaredEnd < fileSize ? declaredEnd : fileSize;
        if (dataChunk.end < dataChunk.packetsBegin) dataChunk.end = dataChunk.packetsBegin;
        data_.push_back(dataChunk);
        offset = declaredEnd;
        return;
    }
    if (declaredEnd > fileSize) {
        throw RmError("the file is truncated: " + name + " declares " + std::to_string(chunk.size) +
                      " bytes but only " + std::to_string(fileSize - offset) + " remain");
    }
    if (chunk.size > kMaxHeaderChunk) {
        throw RmError("the file is corrupted: " + name + " declares an implausible " + std::to_string(chunk.size) +
                      " bytes");
    }
    std::vector<uint8_t> body(chunk.size - kPreambleSize);
    if (!body.empty() && in.ReadAt(offset + kPreambleSize, body.data(), body.size()) != body.size()) {
        throw RmError("the file is truncated: " + name + " cannot be read in full");
    }
    ReadChunk(chunk, body);
    offset = declaredEnd;
}

void RmFile::ReadChunk(const Chunk& chunk, const std::vector<uint8_t>& body) {
    const std::string where = FourccText(chunk.id) + " chunk" + At(chunk.offset);
    FieldReader in(body.data(), body.size(), where.c_str());
    try {
        switch (chunk.id) {
        case kChunkRmf:
            // u32 file version, u32 header count; version 0 and 1 files have the same layout
            // and a host needs neither.
            break;
        case kChunkProp: {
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
            haveProperties_ = true;
            break;
        }
        case kChunkMdpr: {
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
            if (FindStream(s.streamNumber) != nullptr) {
                throw RmError("the file is corrupted: two MDPR chunks describe stream " +
                              std::to_string(s.streamNumber));
            }
            streams_.push_back(std::move(s));
            break;
        }
        case kChunkCont:
            content_.title = LengthPrefixed16(in);
            content_.author = LengthPrefixed16(in);
            content_.copyright = LengthPrefixed16(in);
            content_.comment = LengthPrefixed16(in);
            break;
        case kChunkIndx: {
            StreamIndex index;
            const uint32_t count = in.U32();
            index.streamNumber = in.U16();
            in.U32();  // next index header: every INDX chunk is found by the walk anyway
            if (uint64_t(count) * 14 > in.Remaining()) {
                throw RmError("the file is corrupted: " + where + " declares " + std::to_string(count) +
                              " records, more than it holds");
            }
            index.records.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                in.U16();
                IndexRecord record;
                record.timeMs = in.U32();
                record.packetOffset = in.U32();
                record.packetNumber = in.U32();
                index.records.push_back(record);
            }
            indices_.push_back(std::move(index));
            break;
        }
        default:
            break;  // unknown chunks are skipped by their size
        }
    } catch (const RmError& error) {
        const std::string text = error.what();
        if (text.rfind("the file is", 0) == 0) throw;
        throw RmError("the file is corrupted: " + text);
    }
}

}  // namespace rm

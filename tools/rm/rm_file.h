// SPDX-License-Identifier: LGPL-2.1-or-later
// The headers of a RealMedia file: the chunk walk and what PROP, MDPR, CONT, DATA and INDX say.
// Packets are read separately (packet_reader.h), so opening a large file reads only its headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/fourcc.h"
#include "tools/rm/byte_source.h"
#include "tools/rm/damage.h"
#include "tools/rm/rm_error.h"

namespace rm {

class FieldReader;

constexpr uint32_t kChunkRmf = MakeFourcc('.', 'R', 'M', 'F');
constexpr uint32_t kChunkProp = MakeFourcc('P', 'R', 'O', 'P');
constexpr uint32_t kChunkMdpr = MakeFourcc('M', 'D', 'P', 'R');
constexpr uint32_t kChunkCont = MakeFourcc('C', 'O', 'N', 'T');
constexpr uint32_t kChunkData = MakeFourcc('D', 'A', 'T', 'A');
constexpr uint32_t kChunkIndx = MakeFourcc('I', 'N', 'D', 'X');

// A fourcc as text, with unprintable bytes shown as '.'.
std::string FourccText(uint32_t code);

struct Chunk {
    uint32_t id = 0;
    uint64_t offset = 0;
    uint32_t size = 0;  // as declared, preamble included
    uint16_t version = 0;
};

struct FileProperties {
    uint32_t maxBitRate = 0, avgBitRate = 0, maxPacketSize = 0, avgPacketSize = 0;
    uint32_t numPackets = 0, durationMs = 0, prerollMs = 0, indexOffset = 0, dataOffset = 0;
    uint16_t numStreams = 0, flags = 0;
};

struct MediaProperties {
    uint16_t streamNumber = 0;
    uint32_t maxBitRate = 0, avgBitRate = 0, maxPacketSize = 0, avgPacketSize = 0;
    uint32_t startTimeMs = 0, prerollMs = 0, durationMs = 0;
    std::string name;
    std::string mime;
    std::vector<uint8_t> typeSpecific;  // the stream header handed to the plug-in
};

struct ContentDescription {
    std::string title, author, copyright, comment;
};

struct DataChunk {
    uint64_t offset = 0;         // of the chunk's first byte
    uint64_t packetsBegin = 0;   // first packet
    uint64_t end = 0;            // declared end, cut to the file's end
    uint32_t numPackets = 0;     // 0: not declared, the list ends at the chunk's end
    // A writer that could not go back (to a pipe, live) leaves the DATA header as it began it:
    // no packets and no more than its own size. Its packets then run to the file's end.
    bool readToFileEnd = false;
};

struct IndexRecord {
    uint32_t timeMs = 0;
    uint32_t packetOffset = 0;
    uint32_t packetNumber = 0;
};

struct StreamIndex {
    uint16_t streamNumber = 0;
    std::vector<IndexRecord> records;
};

class RmFile {
public:
    // Walks the chunks and reads every header. Throws RmError for a file that is not RealMedia,
    // is truncated inside its headers, or whose headers contradict themselves. Past the first
    // DATA chunk (where the index lives) a damaged chunk is noted in TrailingDamage instead,
    // and the walk stops at a chunk whose size cannot be right.
    static RmFile Open(std::unique_ptr<ByteSource> source);
    static RmFile OpenPath(const std::filesystem::path& path);

    ByteSource& Source() const { return *source_; }
    const std::vector<Chunk>& Chunks() const { return chunks_; }
    const FileProperties& Properties() const { return properties_; }
    const std::vector<MediaProperties>& Streams() const { return streams_; }
    const ContentDescription& Content() const { return content_; }
    const std::vector<DataChunk>& DataChunks() const { return data_; }
    const std::vector<StreamIndex>& Indices() const { return indices_; }
    const std::vector<DamagedRegion>& TrailingDamage() const { return trailingDamage_; }
    // What the reader left aside or read otherwise than declared without refusing the file
    // (stream headers past the count the PROP chunk declares, a DATA chunk read to the file's
    // end), one line each.
    const std::vector<std::string>& Notes() const { return notes_; }
    // The stream with this number, or null; constant time whatever the stream count.
    const MediaProperties* FindStream(uint16_t number) const;

private:
    RmFile() = default;
    // Reads the chunk at offset and moves offset past it; throws RmError for a damaged one
    // (the chunk is in Chunks() once its preamble could be read).
    void WalkChunk(uint64_t& offset);
    void ReadDataHeader(const Chunk& chunk);
    // True when the bytes at offset begin a chunk this reader knows.
    bool ChunkFollows(uint64_t offset) const;
    // The body of a header chunk, by its kind; every fault in it is corruption.
    void ReadChunk(const Chunk& chunk, const std::vector<uint8_t>& body);
    void ReadProperties(FieldReader& in);
    void ReadMediaProperties(FieldReader& in);
    void ReadContent(FieldReader& in);
    void ReadIndex(FieldReader& in, const std::string& where);
    // Damage met past the first DATA chunk: noted, and the offset the walk goes on from (the
    // file's size when it cannot go on).
    uint64_t NoteTrailingDamage(uint64_t offset, const RmError& error);

    std::shared_ptr<ByteSource> source_;
    std::vector<Chunk> chunks_;
    bool haveProperties_ = false;
    FileProperties properties_;
    std::vector<MediaProperties> streams_;
    std::vector<int32_t> streamIndex_;  // by stream number: the index in streams_, or -1
    std::vector<std::string> notes_;
    ContentDescription content_;
    std::vector<DataChunk> data_;
    std::vector<StreamIndex> indices_;
    std::vector<DamagedRegion> trailingDamage_;
};

}  // namespace rm

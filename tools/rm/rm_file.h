// The headers of a RealMedia file: the chunk walk and what PROP, MDPR, CONT, DATA and INDX say.
// Packets are read separately (packet_reader.h), so opening a large file reads only its headers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/rm/byte_source.h"

namespace rm {

constexpr uint32_t ChunkId(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}
constexpr uint32_t kChunkRmf = ChunkId('.', 'R', 'M', 'F');
constexpr uint32_t kChunkProp = ChunkId('P', 'R', 'O', 'P');
constexpr uint32_t kChunkMdpr = ChunkId('M', 'D', 'P', 'R');
constexpr uint32_t kChunkCont = ChunkId('C', 'O', 'N', 'T');
constexpr uint32_t kChunkData = ChunkId('D', 'A', 'T', 'A');
constexpr uint32_t kChunkIndx = ChunkId('I', 'N', 'D', 'X');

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
    uint32_t numPackets = 0;
    uint32_t nextDataHeader = 0;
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
    // is truncated inside its headers, or whose headers contradict themselves.
    static RmFile Open(std::unique_ptr<ByteSource> source);
    static RmFile OpenPath(const std::filesystem::path& path);

    ByteSource& Source() const { return *source_; }
    const std::vector<Chunk>& Chunks() const { return chunks_; }
    uint32_t FileVersion() const { return fileVersion_; }
    const FileProperties& Properties() const { return properties_; }
    const std::vector<MediaProperties>& Streams() const { return streams_; }
    const MediaProperties* FindStream(uint16_t number) const;
    const ContentDescription& Content() const { return content_; }
    const std::vector<DataChunk>& DataChunks() const { return data_; }
    const std::vector<StreamIndex>& Indices() const { return indices_; }

private:
    RmFile() = default;
    void ReadChunk(const Chunk& chunk, const std::vector<uint8_t>& body);

    std::shared_ptr<ByteSource> source_;
    std::vector<Chunk> chunks_;
    uint32_t fileVersion_ = 0;
    bool haveProperties_ = false;
    FileProperties properties_;
    std::vector<MediaProperties> streams_;
    ContentDescription content_;
    std::vector<DataChunk> data_;
    std::vector<StreamIndex> indices_;
};

}  // namespace rm

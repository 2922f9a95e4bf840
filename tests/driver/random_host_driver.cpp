// SPDX-License-Identifier: LGPL-2.1-or-later
// The randomized host: loads rmvbdec.dll by path and drives it through its catalogue as a
// careless host would: many handles of all thirteen fourccs with random stream formats and
// headers, random and truncated packets, flushes, output calls and releases in random order.
// After every call it checks what the host may rely on (every record has time2 == time, every
// picture pictureFlag 1 and the declared size, every PCM block a length within its capacity,
// all of it readable); at the end every stand-in codec library must have been unloaded.
// Seeded with a fixed default, so that every CI run drives the same calls; another seed comes
// from the first argument or RMVB_DRIVER_SEED (the seed is printed). Bounded in calls
// (RMVB_DRIVER_CALLS) and time (RMVB_DRIVER_SECONDS). Everything the host received (the records'
// fields and bytes, in order) goes into a printed checksum; RMVB_DRIVER_CHECKSUM makes the run
// compare it, which needs every call of the run made.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "codeclib/platform.h"
#include "plugin/decoder_info.h"
#include "common/fourcc.h"
#include "tests/driver/driver_rng.h"
#include "tests/support/codec_test_env.h"

namespace {

int failures = 0;

// Counts a failure and goes on, so one run can report several. Some conditions call the plugin and
// draw from the generator, so the macro must evaluate its argument exactly once and must not be
// compiled out of release builds.
#define DRIVER_CHECK(condition)                                                              \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "driver check failed at line %d: %s\n", __LINE__, #condition); \
            ++failures;                                                                      \
        }                                                                                    \
    } while (0)

// Base 0 lets the text be decimal, 0x hexadecimal or, with a leading 0, octal. An unset or empty
// variable gives the fallback, while text without a number gives 0.
uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? uint32_t(std::strtoul(text, nullptr, 0)) : fallback;
}

void PutBE16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    bytes[at] = uint8_t(value >> 8);
    bytes[at + 1] = uint8_t(value);
}

void PutBE32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    PutBE16(bytes, at, value >> 16);
    PutBE16(bytes, at + 2, value & 0xFFFF);
}

// What the host remembers of an open handle. The sizes are those asked for in the stream format,
// not the ones coded in the header, because pictures are checked against the former.
struct Stream {
    RMVBDecoder* handle;
    int32_t kind;
    uint32_t fourcc;
    int32_t width;
    int32_t height;
    int32_t frameSize;  // audio: a typical packet length
};

class Driver {
public:
    // The catalogue must have at least thirteen rows and stay loaded as long as the driver is
    // used, since its rows are read at every call.
    Driver(const DecoderInfo* catalogue, uint32_t seed) : catalogue_(catalogue), rng_(seed) {}

    // True when all `calls` were made before the time ran out.
    bool Run(uint32_t calls, uint32_t seconds, bool trace) {
        trace_ = trace;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        uint32_t call = 0;
        for (; call < calls && std::chrono::steady_clock::now() < deadline; ++call) {
            // Of 100 values, 12 create, 68 decode, 8 flush, 7 collect and 5 release. With 40
            // streams open the creating share falls through to decoding, and with none open every
            // value creates, because the other operations need a stream to pick.
            const uint32_t op = rng_.Below(100);
            if (trace) {
                std::printf("call %u: op %u on %u handles, checksum 0x%08x\n", call, op, uint32_t(streams_.size()),
                            checksum_);
                // Flushed before the operation runs, so that if the plugin crashes the last line
                // names the call that did it.
                std::fflush(stdout);
            }
            if (streams_.empty() || (op < 12 && streams_.size() < 40)) {
                Create();
            } else if (op < 80) {
                Decode(streams_[rng_.Below(uint32_t(streams_.size()))]);
            } else if (op < 88) {
                Stream& stream = streams_[rng_.Below(uint32_t(streams_.size()))];
                Row().FlushDecoder(stream.handle);
                ++flushes_;
            } else if (op < 95) {
                Collect(streams_[rng_.Below(uint32_t(streams_.size()))]);
            } else {
                Release(rng_.Below(uint32_t(streams_.size())));
            }
        }
        while (!streams_.empty()) Release(rng_.Below(uint32_t(streams_.size())));
        // No handle is open here: the loop above released the rest, even when time ran out.
        // Drive's check that the codecs are unloaded depends on it.
        std::printf("driver: %u created (%u audio, %u refused), %u packets, %u flushes, %u releases, %u pictures, %u blocks\n",
                    created_, audioCreated_, refused_, packets_, flushes_, releases_, pictures_, blocks_);
        return call == calls;
    }

    uint32_t Checksum() const { return checksum_; }

private:
    // Any row serves any fourcc: the entry points are the same in all of them.
    const DecoderInfo& Row() { return catalogue_[rng_.Below(13)]; }

    // Asks for a stream of a random row, mostly consistent and sometimes not. The header builders
    // also fill in the format and the stream's sizes, so they must run before the plugin is
    // called.
    void Create() {
        const DecoderInfo& row = catalogue_[rng_.Below(13)];
        StreamFormat format{};
        // One stream in thirty draws its fourcc afresh while the kind stays the row's, so the two
        // may not belong together.
        format.fourcc = rng_.OneIn(30) ? catalogue_[rng_.Below(13)].fourcc : row.fourcc;
        format.kind = rng_.OneIn(40) ? int32_t(rng_.Below(6)) : row.kind;
        Stream stream{nullptr, format.kind, format.fourcc, 0, 0, 0};
        std::vector<uint8_t> header = format.kind == kKindAudio ? AudioHeader(format, stream) : VideoHeader(format, stream);
        std::vector<uint8_t> bytes = header;  // the host's copy, gone after the call
        CodecConfig config{};
        config.data = bytes.empty() ? nullptr : bytes.data();
        config.size = int32_t(bytes.size());
        if (rng_.OneIn(25)) config.size = -int32_t(rng_.Below(100)) - 1;
        if (trace_) {
            std::printf("  create fourcc %08x kind %d (%d x %d, %d Hz %d ch %d bits) header %d bytes:", format.fourcc,
                        format.kind, format.width, format.height, format.sampleRate, format.channels,
                        format.bitsPerSample, config.size);
            for (uint8_t byte : bytes) std::printf(" %02x", byte);
            std::printf("\n");
            std::fflush(stdout);
        }
        stream.handle = Row().CreateDecoder(&format, rng_.OneIn(20) ? nullptr : &config);
        // Spoils the bytes while they are still allocated: a plugin that kept the pointer would
        // find 0xEE instead of its header.
        std::fill(bytes.begin(), bytes.end(), uint8_t(0xEE));
        if (trace_) std::printf("  -> %s\n", stream.handle != nullptr ? "opened" : "refused");
        if (stream.handle == nullptr) {
            ++refused_;
            return;
        }
        ++created_;
        if (stream.kind == kKindAudio) ++audioCreated_;
        streams_.push_back(stream);
    }

    std::vector<uint8_t> VideoHeader(StreamFormat& format, Stream& stream) {
        static const int32_t kSizes[][2] = {{176, 144}, {320, 240}, {352, 288}, {640, 480}, {175, 99},
                                            {1, 1},     {2, 2},     {0, 0},     {-4, 16},   {64, 48}};
        const auto& size = kSizes[rng_.Below(10)];
        format.width = size[0];
        format.height = size[1];
        static const double kRates[] = {25.0, 29.97, 0.0, -1.0, 0.01, 1000.0, std::nan("")};
        format.frameRate = kRates[rng_.Below(7)];
        stream.width = format.width;
        stream.height = format.height;
        std::vector<uint8_t> header(rng_.OneIn(8) ? rng_.Below(40) : 34 + rng_.Below(30), 0);
        for (uint8_t& byte : header) byte = uint8_t(rng_.Next());
        // The last field takes bytes 30 to 33, so 34 is the least length that holds them all.
        if (header.size() >= 34) {
            static const char* kCoded[] = {"RV10", "RV20", "RV30", "RV40", "RV41"};
            std::memcpy(&header[8], kCoded[rng_.Below(5)], 4);
            PutBE16(header, 12, rng_.OneIn(4) ? rng_.Below(2000) : uint32_t(size[0] > 0 ? size[0] : 16));
            PutBE16(header, 14, rng_.OneIn(4) ? rng_.Below(2000) : uint32_t(size[1] > 0 ? size[1] : 16));
            PutBE32(header, 30, rng_.OneIn(2) ? 0x20200002u + rng_.Below(3) : 0x10000000u);
        }
        return header;
    }

    std::vector<uint8_t> AudioHeader(StreamFormat& format, Stream& stream) {
        static const int32_t kRates[] = {8000, 22050, 44100, 48000, 0, -8000};
        static const int32_t kChannels[] = {1, 2, 6, 0};
        static const int32_t kBits[] = {16, 0, 8, 24};
        format.sampleRate = kRates[rng_.Below(6)];
        format.channels = kChannels[rng_.Below(4)];
        format.bitsPerSample = kBits[rng_.Below(4)];
        const bool aac = format.fourcc == fourcc::RAAC || format.fourcc == fourcc::RACP;
        if (aac) {
            std::vector<uint8_t> config(rng_.Below(24));
            for (uint8_t& byte : config) byte = uint8_t(rng_.Next());
            stream.frameSize = 1 + int32_t(rng_.Below(3000));
            return config;
        }
        // A ".ra" header of version 4 or 5 (sometimes another), after a few stray bytes.
        const uint32_t lead = rng_.OneIn(3) ? rng_.Below(6) : 0;
        const uint32_t version = rng_.OneIn(10) ? rng_.Below(8) : 4 + rng_.Below(2);
        static const uint32_t kFrameSizes[] = {0, 20, 93, 186, 372, 600, 1};
        static const uint32_t kRows[] = {0, 1, 4, 16, 6};
        const uint32_t frameSize = kFrameSizes[rng_.Below(7)];
        const uint32_t rows = kRows[rng_.Below(5)];
        // A third are set to zero; the rest are the whole frame or a quotient that need not divide
        // it, such as 93 / 2 = 46.
        const uint32_t subPacket = rng_.OneIn(3) ? 0 : (rng_.OneIn(2) ? frameSize : frameSize / (1 + rng_.Below(4)));
        // 100 bytes from the signature hold every field written below: the furthest, at a fixed
        // place, ends at byte 77, and in version 4 two texts of 5 put the data length at 71 to 74.
        std::vector<uint8_t> header(lead + 100, 0);
        for (uint32_t i = 0; i < lead; ++i) header[i] = uint8_t(rng_.Next());
        const size_t at = lead;
        header[at] = 0x2E;
        header[at + 1] = 0x72;
        header[at + 2] = 0x61;
        PutBE16(header, at + 16, version);
        PutBE16(header, at + 22, rng_.Below(8));
        PutBE32(header, at + 24, frameSize);
        PutBE16(header, at + 40, rows);
        PutBE16(header, at + 44, subPacket);
        const uint32_t dataLength = rng_.OneIn(4) ? rng_.Next() : rng_.Below(16);
        // Version 4 has two texts, each after its length byte, so the first length has to be
        // stored before the second can be placed. With lengths 4 and 4 the second length is at 61
        // and the data length at 69, counted from the signature.
        if (version == 4) {
            header[at + 56] = uint8_t(rng_.Below(6));
            header[at + 57 + header[at + 56]] = uint8_t(rng_.Below(6));
            const size_t field = at + 61 + header[at + 56] + header[at + 57 + header[at + 56]];
            PutBE32(header, field, dataLength);
        } else {
            PutBE32(header, at + 74, dataLength);
        }
        // Sometimes cut short anywhere, the signature included.
        if (rng_.OneIn(6)) header.resize(rng_.Below(uint32_t(header.size())));
        stream.frameSize = int32_t(frameSize);
        return header;
    }

    // One packet's life: random bytes at a random offset, the call, the check of its result, then
    // the buffer is spoiled before any output is asked for, so output that still pointed into the
    // packet would change the checksum.
    void Decode(Stream& stream) {
        size_t length = 0;
        if (stream.kind == kKindVideo) {
            length = rng_.OneIn(10) ? rng_.Below(20) : 9 + rng_.Below(4) * 8 + rng_.Below(3000);
        } else {
            const uint32_t typical = stream.frameSize > 0 ? uint32_t(stream.frameSize) : 100;
            // One in five has 0 to three typical lengths, so packets fall short of a frame or span
            // several. Of the others, one in twenty goes up to 39999 bytes.
            length = rng_.OneIn(5) ? rng_.Below(3 * typical + 1) : (rng_.OneIn(20) ? rng_.Below(40000) : typical);
        }
        // The 16 spare bytes cover the largest start, 15: the range then ends one byte before the
        // buffer does.
        std::vector<uint8_t> buffer(length + 16);
        for (uint8_t& byte : buffer) byte = uint8_t(rng_.Next());
        const int32_t start = int32_t(rng_.Below(16));
        if (stream.kind == kKindVideo && length > 0) buffer[size_t(start)] = uint8_t(rng_.Below(4));
        InputSample sample{};
        sample.buffer = buffer.data();
        sample.dataStart = start;
        sample.dataEnd = start + int32_t(length);
        if (rng_.OneIn(40)) std::swap(sample.dataStart, sample.dataEnd);
        // The shared clock moves on only for the regular times; a random time leaves it where it
        // was.
        sample.timestamp = rng_.OneIn(20) ? int64_t(rng_.Next()) * int64_t(rng_.Next()) - 1 : clock_ += 400000;
        sample.flags = rng_.Next() & (rng_.OneIn(2) ? 1u : 0xFFFFFFFEu);
        if (trace_) std::printf("  decode fourcc %08x, %d bytes\n", stream.fourcc, sample.dataEnd - sample.dataStart);
        const int32_t consumed = Row().DecodeSample(stream.handle, &sample);
        const int32_t expected = sample.dataEnd > sample.dataStart ? sample.dataEnd - sample.dataStart : 0;
        DRIVER_CHECK(consumed == expected);
        std::fill(buffer.begin(), buffer.end(), uint8_t(0xDD));  // the packet is gone after the call
        ++packets_;
        // One packet in six leaves its output pending, so a later packet, flush, collection or
        // release meets it.
        if (!rng_.OneIn(6)) Collect(stream);
    }

    void Collect(Stream& stream) {
        // The cap turns output without end into a failed check instead of a hang.
        for (int i = 0; i < 4096; ++i) {
            void* output = Row().GetDecodedOutput(stream.handle);
            if (output == nullptr) return;
            if (stream.kind == kKindVideo) {
                CheckPicture(stream, static_cast<const VideoPicture*>(output));
                // At most one picture is pending at a time, so asking again must give null.
                DRIVER_CHECK(Row().GetDecodedOutput(stream.handle) == nullptr);
                return;
            }
            CheckBlock(static_cast<const AudioBlock*>(output));
            if (rng_.OneIn(50)) return;  // the host stops early; the next packet drops the rest
        }
        DRIVER_CHECK(!"an output loop that never ends");
    }

    void CheckPicture(const Stream& stream, const VideoPicture* picture) {
        ++pictures_;
        DRIVER_CHECK(picture->kind == kKindVideo);
        DRIVER_CHECK(picture->pictureFlag == 1);
        DRIVER_CHECK(picture->time2 == picture->time);
        DRIVER_CHECK(picture->width == stream.width && picture->height == stream.height);
        // The planes lie back to back, each chroma plane a quarter of the luma with the fraction
        // dropped: 176 x 144 gives 25344 + 2 x 6336 = 38016 bytes, and 175 x 99 gives 17325 + 2 x
        // 4331.
        const size_t p = size_t(stream.width) * size_t(stream.height);
        DRIVER_CHECK(picture->planeU == picture->planeY + p && picture->planeV == picture->planeU + p / 4);
        Mix(picture->time);
        Mix(picture->duration);
        Mix(picture->planeY, p + 2 * (p / 4));
        if (trace_) std::printf("  picture %d x %d, checksum 0x%08x\n", picture->width, picture->height, checksum_);
    }

    void CheckBlock(const AudioBlock* block) {
        ++blocks_;
        DRIVER_CHECK(block->kind == kKindAudio);
        DRIVER_CHECK(block->time2 == block->time);
        // A block without bytes counts as a failure: the end of output is a null pointer, not an
        // empty block.
        DRIVER_CHECK(block->pcmBytes > 0 && block->pcmBytes <= block->pcmCapacity);
        DRIVER_CHECK(block->duration >= 0);
        Mix(block->time);
        Mix(block->duration);
        Mix(block->pcmBytes);
        Mix(block->pcm, size_t(block->pcmBytes));
        if (trace_) std::printf("  block of %d bytes, checksum 0x%08x\n", block->pcmBytes, checksum_);
    }

    // FNV-1a over the bytes, in order.
    void Mix(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) checksum_ = (checksum_ ^ bytes[i]) * 16777619u;
    }
    // Takes the value's bytes as they lie in memory, so the type's width and byte order count:
    // widening a field from 32 to 64 bits changes the checksum.
    template <typename T>
    void Mix(T value) {
        uint8_t bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        Mix(bytes, sizeof bytes);
    }

    // The index must be below the number of streams. Erasing the entry keeps a released handle
    // from being picked again, and moves the later streams down one place.
    void Release(uint32_t index) {
        Row().ReleaseDecoder(streams_[index].handle);
        streams_.erase(streams_.begin() + index);
        ++releases_;
    }

    const DecoderInfo* catalogue_;
    DriverRng rng_;
    std::vector<Stream> streams_;
    int64_t clock_ = 0;
    bool trace_ = false;
    uint32_t checksum_ = 2166136261u;
    uint32_t audioCreated_ = 0;
    uint32_t created_ = 0, refused_ = 0, packets_ = 0, flushes_ = 0, releases_ = 0, pictures_ = 0, blocks_ = 0;
};

constexpr uint32_t kDefaultSeed = 20240611;

int Drive(const char* seedArgument) {
    const uint32_t seed = seedArgument != nullptr ? uint32_t(std::strtoul(seedArgument, nullptr, 0))
                                                  : EnvNumber("RMVB_DRIVER_SEED", kDefaultSeed);
    const uint32_t calls = EnvNumber("RMVB_DRIVER_CALLS", 20000);
    const uint32_t seconds = EnvNumber("RMVB_DRIVER_SECONDS", 60);
    std::printf("driver: seed %u (RMVB_DRIVER_SEED=%u reproduces this run), at most %u calls in %u s\n", seed, seed,
                calls, seconds);
    std::fflush(stdout);

    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    std::vector<std::u16string> placed;
    for (const char16_t* name : {u"drvc.dll", u"drv2.dll", u"drvi.dll"})
        placed.push_back(folder.Place(name, u"driver_video_standin.dll"));
    for (const char16_t* name : {u"14_4.dll", u"28_8.dll", u"ATRC.dll", u"COOK.dll", u"DNET.dll", u"SIPR.dll", u"RAAC.dll"})
        placed.push_back(folder.Place(name, u"driver_audio_standin.dll"));
    root.SetFolder(u"Helix\\HelixSDK\\10.0\\Preferences\\DT_Codecs", folder.Path());

    const std::u16string plugin = testenv::ExeFolder() + u"rmvbdec.dll";
    platform::Module library = platform::LoadLibraryFullPath(plugin.c_str());
    if (library == nullptr) {
        std::fprintf(stderr, "driver: cannot load rmvbdec.dll\n");
        return 1;
    }
    using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();
    auto getCatalogue = reinterpret_cast<GetDecoderInfoArrayFn>(platform::FindExport(library, "GetDecoderInfoArray"));
    DRIVER_CHECK(getCatalogue != nullptr);
    if (getCatalogue != nullptr) {
        // The driver reads the catalogue inside the library, so its scope ends before the library
        // is unloaded.
        Driver driver(getCatalogue(), seed);
        const bool complete = driver.Run(calls, seconds, EnvNumber("RMVB_DRIVER_TRACE", 0) != 0);
        std::printf("driver: checksum 0x%08x over %s\n", driver.Checksum(), complete ? "every call" : "the calls made in time");
        // Without the variable the checksum is only printed. A run stopped by time fails the first
        // check as well, which explains a mismatch in the second.
        if (const char* expected = std::getenv("RMVB_DRIVER_CHECKSUM")) {
            DRIVER_CHECK(complete);
            DRIVER_CHECK(driver.Checksum() == uint32_t(std::strtoul(expected, nullptr, 0)));
        }
    }
    // Asked while the plugin is still loaded, so it is the releases that must have unloaded the
    // codecs, not the end of the plugin.
    for (const std::u16string& path : placed) DRIVER_CHECK(!testenv::IsLoaded(path));
    platform::UnloadModule(library);
    std::printf("driver: %d failed checks\n", failures);
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Drive(argc > 1 ? argv[1] : nullptr);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "driver: %s\n", error.what());
        return 1;
    }
}

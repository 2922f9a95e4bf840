// SPDX-License-Identifier: LGPL-2.1-or-later
// Fuzzes an audio stream from CreateDecoder to ReleaseDecoder through the host's entry points:
// every catalogued audio fourcc (and a video one opened as audio), a fuzzed stream format and
// configuration (a RealAudio header of version 4 or 5 with fuzzed geometry and codec data, cut
// anywhere, or raw bytes), then packets with fuzzed sync flags and times, flushes and output
// loops. The codec is an in-process stand-in whose statuses and RADecode output lengths come
// from the fuzz input; it never writes more than the capacity it is given.
#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "codecapi/audio_codec_api.h"
#include "tests/support/platform_simulation.h"
#include "plugin/entry_points.h"
#include "codecapi/codec_status.h"
#include "common/fourcc.h"
#include "tests/audio/audio_header_builder.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz::Tried;

constexpr int32_t kMaxFuzzPcmCapacity = 1 << 20;
constexpr int64_t kMaxFuzzSuperBlock = 1 << 18;

// The exported operations have no argument for test data, so they reach this state through the
// global codec pointer. An instance is in the first set from open to close, and from RAFreeDecoder
// on also in the second.
struct CodecState {
    fuzz::Input* input = nullptr;
    std::set<void*> instances;  // live instances
    std::set<void*> freed;      // instances given RAFreeDecoder, waiting for RACloseCodec
    bool initialised = false;
};

CodecState* codec = nullptr;

// The last decimal digit decides: 0 to 7 succeed with 0 or 1, so success is not only zero; 8 gives
// kFail and 9 a fuzzed value with the sign bit set. Selector 13 gives 1, selector 18 kFail.
int32_t Status(uint8_t selector) {
    switch (selector % 10) {
        case 8: Tried("codec status negative"); return kFail;
        case 9: Tried("codec status negative"); return codec->input->I32() | int32_t(0x80000000u);
        default: return int32_t(selector & 1);
    }
}

// Every call passes the instance the open operations stored (null when they stored none).
void CheckInstance(void* instance) {
    FUZZ_CHECK(instance == nullptr || (codec->instances.count(instance) == 1 && codec->freed.count(instance) == 0));
}

// Bits 4 and 5 of one byte say whether an instance is stored, and the same byte picks the status,
// so the two need not agree: 0x32 (50) returns 0 without an instance, 0x08 returns kFail after
// storing one that must still be closed.
int32_t Open(void** instance) {
    FUZZ_CHECK(instance != nullptr);
    const uint8_t mode = codec->input->U8();
    // Both open operations may be called on one field: the second keeps the first's instance.
    const bool held = *instance != nullptr && codec->instances.count(*instance) == 1;
    if (!held && (mode & 0x30) == 0x30) Tried("open operation stores no instance");
    if (!held && (mode & 0x30) != 0x30) {
        void* made = new int(3);
        codec->instances.insert(made);
        *instance = made;
    }
    return Status(mode);
}

int32_t RM_STDCALL StandinOpenCodec2(void** instance, const char* folder) {
    FUZZ_CHECK(folder != nullptr);
    fuzz::Touch(reinterpret_cast<const uint8_t*>(folder), std::strlen(folder) + 1);
    return Open(instance);
}

int32_t RM_STDCALL StandinOpenCodec(void** instance) { return Open(instance); }

int32_t RM_STDCALL StandinSetDLLAccessPath(const char* path) {
    FUZZ_CHECK(path != nullptr && std::strncmp(path, "DT_Codecs=", 10) == 0);
    return 0;
}

int32_t RM_STDCALL StandinInitDecoder(void* instance, const AudioInitRecord* record) {
    CheckInstance(instance);
    FUZZ_CHECK(record->fixedHundred == kInitRecordFixedValue);
    FUZZ_CHECK(record->codecDataLength == 0 || record->codecData != nullptr);
    // The codec reads all the codec data it is told about.
    fuzz::Touch(record->codecData, record->codecDataLength);
    const int32_t status = Status(codec->input->U8());
    codec->initialised = status >= 0;
    return status;
}

int32_t RM_STDCALL StandinSetFlavor(void* instance, uint32_t) {
    CheckInstance(instance);
    return Status(codec->input->U8());
}

// Stricter than CheckInstance: null is not accepted here, nor a second call for the same instance.
int32_t RM_STDCALL StandinFreeDecoder(void* instance) {
    FUZZ_CHECK(codec->instances.count(instance) == 1 && codec->freed.count(instance) == 0);
    codec->freed.insert(instance);
    return 0;
}

int32_t RM_STDCALL StandinCloseCodec(void* instance) {
    // The decoder is given back before the codec is closed.
    FUZZ_CHECK(codec->instances.count(instance) == 1 && codec->freed.count(instance) == 1);
    // Forgotten in both sets before the memory is freed, because a later open may get the same
    // address again.
    codec->freed.erase(instance);
    codec->instances.erase(instance);
    delete static_cast<int*>(instance);
    return 0;
}

int32_t RM_STDCALL StandinDecode(void* instance, const uint8_t* frame, int32_t frameLength, uint8_t* pcm,
                                 int32_t* pcmLength, int32_t flag) {
    CheckInstance(instance);
    FUZZ_CHECK(flag == kDecodeFlagValue);
    FUZZ_CHECK(frameLength > 0 && pcmLength != nullptr && *pcmLength > 0);
    fuzz::Touch(frame, size_t(frameLength));
    // Read before the answer overwrites it: the same argument brings the capacity in and takes the
    // produced length out.
    const int32_t capacity = *pcmLength;
    fuzz::Touch(pcm, size_t(capacity));  // the whole capacity it was given is the decoder's buffer
    fuzz::Input& in = *codec->input;
    const uint8_t mode = in.U8();
    int32_t produced = 0;
    int32_t status = 0;
    // Of 256 modes 160 give 1 byte up to the capacity, 30 a full block, 20 nothing, 15 a negative
    // length from -1 to -256 and 31 a failure.
    if (mode < 160) {
        produced = 1 + int32_t(in.U16() % uint32_t(capacity));
    } else if (mode < 190) {
        produced = capacity;
    } else if (mode < 210) {
        Tried("RADecode output length 0");
    } else if (mode < 225) {
        produced = -int32_t(in.U8()) - 1;
        Tried("RADecode output length negative");
    } else {
        // Selector 9 is always negative, and a positive length comes with it, so the plugin sees
        // failure together with output.
        status = Status(9);
        produced = 1 + int32_t(in.U16() % uint32_t(capacity));
    }
    if (produced > 0) std::memset(pcm, int(in.U8()), size_t(produced));
    *pcmLength = produced;
    return status;
}

// Exported only because the table counts it among the required operations; any call to it fails
// the check.
void RM_STDCALL StandinGetFlavorProperty() { FUZZ_CHECK(!"RAGetFlavorProperty is never called"); }

void RegisterCodec(fuzz::Input& in, const char16_t* baseName) {
    platform::simulation::Reset();
    struct Operation {
        const char* name;
        void* function;
        bool required;
    };
    const Operation operations[] = {
        {"RACloseCodec", reinterpret_cast<void*>(&StandinCloseCodec), true},
        {"RADecode", reinterpret_cast<void*>(&StandinDecode), true},
        {"RAFreeDecoder", reinterpret_cast<void*>(&StandinFreeDecoder), true},
        {"RAGetFlavorProperty", reinterpret_cast<void*>(&StandinGetFlavorProperty), true},
        {"RAInitDecoder", reinterpret_cast<void*>(&StandinInitDecoder), true},
        {"RAOpenCodec", reinterpret_cast<void*>(&StandinOpenCodec), false},
        {"RAOpenCodec2", reinterpret_cast<void*>(&StandinOpenCodec2), false},
        {"RASetFlavor", reinterpret_cast<void*>(&StandinSetFlavor), false},
        {"RASetDLLAccessPath", reinterpret_cast<void*>(&StandinSetDLLAccessPath), false},
    };
    const uint16_t missing = (in.U8() < 200) ? 0 : in.U16();  // usually a complete library
    std::vector<platform::simulation::Export> exports;
    for (size_t i = 0; i < 9; ++i) {
        // Bit i leaves out entry i of the table, so 0x0010 drops RAInitDecoder. Reordering the
        // table would change what existing inputs mean; bits above 8 do nothing.
        if (missing & (1u << i)) {
            Tried(operations[i].required ? "library lacks a required operation" : "library lacks an optional operation");
            continue;
        }
        exports.push_back({operations[i].name, operations[i].function});
    }
    // Bit 0 chooses between names such as COOK.dll and COOK3260.dll, bits 1 and 2 where the file
    // is found.
    const uint8_t where = in.U8();
    const std::u16string file = std::u16string(baseName) + ((where & 1) ? u".dll" : u"3260.dll");
    switch ((where >> 1) % 4) {
        case 0: platform::simulation::RegisterApplicationLibrary(file, exports); break;
        case 1: {
            const std::u16string folder = u"E:\\Real Codecs\\";
            platform::simulation::SetDefaultValue(u"Software\\RealNetworks\\Preferences\\DT_Codecs", platform::kRegSz,
                                            folder.c_str(), uint32_t((folder.size() + 1) * 2));
            platform::simulation::RegisterLibrary(folder + file, exports);
            break;
        }
        case 2: platform::simulation::RegisterLibrary(u"C:\\Program Files\\Common Files\\Real\\Codecs\\" + file, exports); break;
        default:
            // Only 246, 247, 254 and 255 both reach this branch and exceed 240, so a missing
            // library stays rare.
            if (where > 240) {
                Tried("no codec library");
            } else {
                platform::simulation::RegisterApplicationLibrary(file, exports);
            }
            break;
    }
}

// A RealAudio stream header of fuzzed geometry, after a few stray bytes, cut anywhere.
std::vector<uint8_t> MakeRealAudioHeader(fuzz::Input& in, uint32_t streamFourcc, int32_t& frameSize, int64_t& superBlockSize) {
    const uint32_t lead = in.U8() % 8;
    const uint8_t versionMode = in.U8();
    const uint32_t version = versionMode < 120 ? 4 : versionMode < 240 ? 5 : in.U16();
    if (version != 4 && version != 5) Tried("audio header version not 4 or 5");
    const uint8_t geometry = in.U8();
    int32_t codedFrameSize = geometry < 230 ? int32_t(in.U16() % 1200) : in.I32();
    // Every row is a frame GetDecodedOutput decodes: many thousands of rows stay rare.
    uint32_t rows = geometry < 240 ? in.U8() % 20 : geometry < 254 ? in.U16() % 4096 : in.U16();
    const uint32_t subPacketMode = in.U8();
    uint32_t subPacketSize = subPacketMode < 80 ? uint32_t(codedFrameSize) / (1 + subPacketMode % 4)
                            : subPacketMode < 200 ? in.U16() % 600 : in.U16();
    // Big enough to allocate but not to overflow: bring it down so a run stays fast.
    const int64_t superBlock = int64_t(codedFrameSize) * int64_t(rows);
    // Sizes that would overflow are left alone, so those cases still reach the plugin: 1000000 x
    // 10 is cut to 400 x 10, while 200000000 x 10 stays. The sub-packet size is not recomputed, so
    // it may now exceed the frame.
    if (codedFrameSize > 0 && superBlock > kMaxFuzzSuperBlock && 2 * superBlock <= std::numeric_limits<int32_t>::max()) {
        codedFrameSize %= 1200;
        rows %= 20;
    }
    if (int64_t(codedFrameSize) * rows == 0) Tried("superBlockSize 0");
    if (codedFrameSize < 0) Tried("codedFrameSize negative");
    if (2 * int64_t(codedFrameSize) * rows > std::numeric_limits<int32_t>::max()) Tried("superBlockSize overflowing");
    // The order matters: once zero and larger sizes are dealt with, the remainder cannot divide by
    // zero and the size fits an int32_t.
    if (subPacketSize == 0) Tried("subPacketSize 0");
    else if (int64_t(subPacketSize) > codedFrameSize) Tried("subPacketSize above codedFrameSize");
    else if (codedFrameSize % int32_t(subPacketSize) != 0) Tried("subPacketSize not dividing codedFrameSize");

    const uint32_t text1 = in.U8() % 12, text2 = in.U8() % 12;
    size_t got = 0;
    const uint8_t* codecData = in.Bytes(in.U8() % 64, &got);
    const uint8_t lengthMode = in.U8();
    const uint32_t statedLength = lengthMode < 180 ? uint32_t(got) : lengthMode < 220 ? uint32_t(got) + in.U8() : in.U32();
    if (statedLength > got) Tried("codec data length beyond the configuration");

    std::vector<uint8_t> leadBytes(lead);
    // The signature begins with 0x2E, an even byte, and setting bit 0 makes each stray byte odd.
    for (uint8_t& byte : leadBytes) byte = uint8_t(in.U8() | 1);  // never a stray signature
    AudioHeaderFields fields;
    fields.prefixBytes = lead;
    fields.version = uint16_t(version);
    fields.flavor = in.U16();
    // Half the flavors give rows of half the super-block's frames: 28.8's interleaved rows.
    const bool halfRows = (fields.flavor & 0x8000) != 0 && codedFrameSize > 0 && int64_t(rows) * codedFrameSize / 2 <= 0xFFFF;
    fields.rowBytes = halfRows ? uint16_t(rows * uint32_t(codedFrameSize) / 2) : uint16_t(0x0708);
    fields.codedFrameSize = codedFrameSize;
    fields.subPacketCount = uint16_t(rows);
    fields.subPacketSize = uint16_t(subPacketSize);
    fields.text1Length = uint8_t(text1);
    fields.text2Length = uint8_t(text2);
    fields.codecData.assign(codecData, codecData + got);
    fields.statedLength = statedLength;
    std::vector<uint8_t> header = BuildAudioHeader(fields);
    // Overwrites the prefix asked for through prefixBytes, which has the same length, so the
    // signature after it stays intact.
    std::copy(leadBytes.begin(), leadBytes.end(), header.begin());
    const size_t field = CodecDataFieldOffset(fields);
    const uint8_t cut = in.U8();
    if (cut >= 200) {
        const size_t keep = in.U16() % (header.size() + 1);
        header.resize(keep);
        if (keep < lead + 48) Tried("no complete audio header: shorter than 48 bytes from the signature");
        else if (keep < field + 4) Tried("no complete audio header: length field cut");
        else Tried("audio header cut inside the codec data");
    }
    // The geometry the decoder takes: 14.4 frames are 20 bytes where the header says 0, and a
    // 28.8 super-block of an even count of more than two rows that each carry half its frames
    // is the rows' bytes.
    frameSize = streamFourcc == fourcc::A14_4 && codedFrameSize == 0 ? 20 : codedFrameSize;
    superBlockSize = int64_t(frameSize) * rows;
    const int64_t rowBytes = fields.rowBytes;
    // With 12 rows of 38-byte frames, a row carrying half the frames holds 228 bytes, so the
    // super-block is 12 x 228 = 2736 bytes, or 72 frames, instead of 456 bytes. The sizes returned
    // describe the header before any cut.
    if (streamFourcc == fourcc::A28_8 && rows > 2 && rows % 2 == 0 && frameSize > 0 && 2 * rowBytes == int64_t(rows) * frameSize &&
        int64_t(rows) * rowBytes <= std::numeric_limits<int32_t>::max() / 2) {
        Tried("28.8 rows interleaving frames");
        superBlockSize = int64_t(rows) * rowBytes;
    }
    return header;
}

void CheckBlock(const AudioBlock* block, int32_t capacity) {
    FUZZ_CHECK(block->kind == kKindAudio);
    FUZZ_CHECK(block->time2 == block->time);
    FUZZ_CHECK(block->pcmCapacity == capacity);
    FUZZ_CHECK(block->pcmBytes > 0 && block->pcmBytes <= capacity);
    // The capacity is one second of PCM and the duration counts 100 ns units: 320 bytes of 16000
    // last 200000, or 20 ms. The product needs 64 bits; the quotient is at most 10000000.
    FUZZ_CHECK(block->duration == int32_t(int64_t(block->pcmBytes) * 10000000 / capacity));
    fuzz::Touch(block->pcm, size_t(block->pcmBytes));
}

// Plays the host's part for one stream. It works out on its own what capacity, frame size and
// super-block size the plugin should arrive at, and judges the blocks against these, so the
// arithmetic here must follow the plugin's rules.
void RunStream(fuzz::Input& in) {
    static const uint32_t kFourccs[] = {fourcc::A14_4, fourcc::A28_8, fourcc::ATRC, fourcc::COOK, fourcc::DNET,
                                        fourcc::SIPR,  fourcc::RAAC,  fourcc::RACP, fourcc::RV40};
    // Goes with kFourccs index by index; RACP shares RAAC's library. Both tables and the 9 below
    // must change together.
    static const char16_t* kBaseNames[] = {u"14_4", u"28_8", u"ATRC", u"COOK", u"DNET",
                                           u"SIPR", u"RAAC", u"RAAC", u"RV40"};
    const uint32_t pick = in.U8() % 9;
    StreamFormat format{};
    format.kind = kKindAudio;
    format.fourcc = kFourccs[pick];
    const bool aac = format.fourcc == fourcc::RAAC || format.fourcc == fourcc::RACP;

    const uint8_t pcmMode = in.U8();
    static const int32_t kRates[] = {8000, 11025, 22050, 44100, 48000};
    if (pcmMode < 220) {
        format.sampleRate = kRates[pcmMode % 5];
        format.channels = 1 + (pcmMode >> 3) % 2;
        format.bitsPerSample = (pcmMode & 0x40) ? 0 : 16;
    } else {
        format.sampleRate = in.I32();
        format.channels = in.I32();
        format.bitsPerSample = in.I32();
    }
    const int32_t bits = format.bitsPerSample == 0 ? 16 : format.bitsPerSample;
    const int64_t partial = int64_t(format.sampleRate) * bits;
    // Each step must fit 32 bits, not only the result: 2000000000 Hz at 16 bits is out of range
    // even with 0 channels. Testing the first product first also keeps the second within 64 bits.
    const bool fits = partial >= std::numeric_limits<int32_t>::min() && partial <= std::numeric_limits<int32_t>::max() &&
                      partial * format.channels >= std::numeric_limits<int32_t>::min() &&
                      partial * format.channels <= std::numeric_limits<int32_t>::max();
    // For 44100 Hz, 16 bits and 2 channels this is 176400 bytes a second. It is 0 for an overflow,
    // and the check after CreateDecoder then demands a refusal.
    int32_t capacity = fits ? int32_t(partial * format.channels / 8) : 0;
    if (!fits) Tried("pcmCapacity overflow");
    else if (capacity <= 0) Tried("pcmCapacity <= 0");
    else if (capacity > kMaxFuzzPcmCapacity) {
        // A valid but large capacity: bring the rate down so a run stays fast.
        format.sampleRate = 44100;
        format.channels = 2;
        format.bitsPerSample = 16;
        capacity = 176400;
    }

    RegisterCodec(in, kBaseNames[pick]);

    int32_t frameSize = 0;
    int64_t superBlockSize = 0;
    std::vector<uint8_t> configBytes;
    const uint8_t configMode = in.U8();
    // Without a RealAudio header both sizes stay 0. For the codecs that need one, these raw bytes
    // number 39 at most, too few for a header, so any block from such a stream fails the count
    // below.
    if (aac || configMode >= 230) {
        size_t got = 0;
        const uint8_t* bytes = in.Bytes(in.U8() % 40, &got);
        configBytes.assign(bytes, bytes + got);
        if (!aac) Tried("no complete audio header: raw bytes");
    } else {
        configBytes = MakeRealAudioHeader(in, format.fourcc, frameSize, superBlockSize);
    }
    std::unique_ptr<uint8_t[]> host = fuzz::ExactCopy(configBytes.data(), configBytes.size());
    CodecConfig config{};
    config.data = host.get();
    config.size = int32_t(configBytes.size());
    const CodecConfig* configArgument = &config;
    // The same byte has already picked the kind of configuration, so each of these cases can occur
    // with a header as well as with raw bytes.
    if (configMode % 29 == 0) {
        configArgument = nullptr;
        Tried("no stream header");
    } else if (configMode % 29 == 1) {
        config.size = -int32_t(in.U16()) - 1;
        Tried("stream header size negative");
    } else if (configMode % 29 == 2) {
        // Where size - 5 leaves the 32-bit range.
        config.size = INT32_MIN + int32_t(in.U8() % 8);
        Tried("stream header size near INT32_MIN");
    }

    RMVBDecoder* handle = CreateDecoder(&format, configArgument);
    // Freed rather than overwritten: a memory checker reports any later read through a kept
    // pointer.
    host.reset();  // the host's configuration is gone after the call
    if (handle != nullptr) {
        // A stream whose capacity overflowed or is not positive must have been refused.
        FUZZ_CHECK(capacity > 0);
        int64_t clock = 0;
        for (int call = 0; call < 48 && !in.Empty(); ++call) {
            const uint8_t op = in.U8();
            if (op < 210) {
                const uint8_t lengthMode = in.U8();
                size_t length = 0;
                // One to three frames, halved when bit 5 is set, so packets end inside a frame
                // too: mode 33 with 38-byte frames gives 19 bytes.
                if (lengthMode < 120 && frameSize > 0) length = size_t(frameSize) * (1 + lengthMode % 3) / (1 + (lengthMode >> 5) % 2);
                else if (lengthMode < 200) length = in.U16() % 4000;
                else if (lengthMode < 230) length = size_t(2 * (superBlockSize > 0 && superBlockSize < 20000 ? superBlockSize : 0) + 1 + in.U8());
                else length = in.U16() % 40000;  // AAC buffer growth
                if (aac && length > 10240) Tried("AAC packet growing the buffer");
                size_t got = 0;
                const uint8_t* bytes = in.Bytes(length, &got);
                // A copy of just the bytes obtained, so reading past the packet is a heap overrun
                // that a memory checker sees.
                std::unique_ptr<uint8_t[]> packet = fuzz::ExactCopy(bytes, got);
                if (got == 0) Tried("empty packet");
                // The room left is above superBlockSize and at most twice it: a packet longer than
                // twice the super-block never fits.
                if (!aac && superBlockSize > 0 && int64_t(got) > 2 * superBlockSize) Tried("header packet larger than the room left");
                InputSample sample{};
                sample.buffer = packet.get();
                sample.dataStart = 0;
                sample.dataEnd = int32_t(got);
                if ((op & 31) == 31 && got > 0) {
                    std::swap(sample.dataStart, sample.dataEnd);
                    Tried("dataEnd below dataStart");
                }
                clock += 232199;
                sample.timestamp = (op & 2) ? in.I64() : clock;
                sample.flags = (op & 4) ? in.U32() : uint32_t(op & 1);
                const int32_t consumed = DecodeSample(handle, &sample);
                const int32_t expected = sample.dataEnd > sample.dataStart ? sample.dataEnd - sample.dataStart : 0;
                FUZZ_CHECK(consumed == expected);
            } else if (op < 230) {
                FlushDecoder(handle);
            }
            // Bit 3 makes about half the packets and flushes skip the output loop, so the next
            // call can meet a decoder with frames pending.
            if ((op & 8) == 0 || op >= 230) {
                // At most one block per frame of the range offered: a whole AAC packet, or the
                // super-block's frames.
                const int64_t maxBlocks = aac ? 1 : (frameSize > 0 ? superBlockSize / frameSize : 0);
                // The loop has no bound of its own; the check on the count has to catch output
                // without end. Counting from 0, a 2736-byte super-block of 38-byte frames may give
                // 72 blocks and fails on the 73rd.
                for (int64_t block = 0;; ++block) {
                    void* output = GetDecodedOutput(handle);
                    if (output == nullptr) break;
                    CheckBlock(static_cast<const AudioBlock*>(output), capacity);
                    FUZZ_CHECK(block < maxBlocks);
                }
            }
        }
        ReleaseDecoder(handle);
    }
    // These hold for refused streams too: an open that fails halfway must close its instance and
    // unload its library.
    FUZZ_CHECK(codec->instances.empty());
    FUZZ_CHECK(platform::simulation::TotalLoadCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    CodecState state;
    state.input = &input;
    // Set before the stream runs and cleared afterwards, since the state lives in this function's
    // stack frame and is gone when it returns.
    codec = &state;
    RunStream(input);
    codec = nullptr;
    return 0;
}

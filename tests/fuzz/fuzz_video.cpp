// SPDX-License-Identifier: LGPL-2.1-or-later
// Fuzzes a video stream from CreateDecoder to ReleaseDecoder through the host's entry points: the
// declared size and frame rate, the stream header, where the codec library is found and which
// names it exports, then packets, flushes and output calls. The codec is an in-process stand-in
// whose statuses, picture flag, decoded size and time come from the fuzz input; like a real
// codec it writes decodedWidth x decodedHeight x 3 / 2 bytes into the frame buffer, for every
// size it was told the stream may use.
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "tests/support/platform_simulation.h"
#include "plugin/entry_points.h"
#include "codecapi/codec_status.h"
#include "common/fourcc.h"
#include "tests/fuzz/fuzz_support.h"
#include "codecapi/video_codec_api.h"

namespace {

using fuzz::Tried;

// Most streams are small (a few thousand pixels), so that a run goes deep; larger ones are rare.
// Rescaling the pictures is most of a run's work.
constexpr uint64_t kMaxFuzzPixels = 1u << 18;    // the largest declared or coded size
constexpr uint64_t kMostFuzzPixels = 1u << 12;   // the largest coded or listed size but in rare inputs
// Pixels a run may make (codec pictures, the rescaler's passes, the pictures at the declared
// size) before its stream ends: a stream of large pictures stops after one or a few of them
// instead of sixteen, which kept such inputs at 5-17 ms each and let them take most of a long
// run's time.
constexpr uint64_t kRunPixelBudget = 1u << 19;

struct CodecState {
    fuzz::Input* input = nullptr;
    std::set<void*> instances;  // live instances the stand-in made
    uint64_t maxPixels = 0;     // largest picture the decoder told the codec about
    uint32_t sizes[2 * 9] = {};
    uint32_t sizeCount = 0;
    uint32_t declaredWidth = 0;  // the stream's declared size (0 when not positive)
    uint32_t declaredHeight = 0;
    uint64_t pixelsMade = 0;     // what the run's pictures cost so far, against kRunPixelBudget
};

CodecState* codec = nullptr;

void Announce(uint32_t width, uint32_t height) {
    codec->maxPixels = std::max(codec->maxPixels, uint64_t(width) * height);
    if (codec->sizeCount < 9) {
        codec->sizes[2 * codec->sizeCount] = width;
        codec->sizes[2 * codec->sizeCount + 1] = height;
        ++codec->sizeCount;
    }
}

int32_t Status(uint8_t selector) {
    switch (selector % 8) {
        case 0: case 1: case 2: case 3: return 0;
        case 4: return 1;
        case 5: Tried("codec status negative"); return kFail;
        case 6: Tried("codec status negative"); return -1;
        default: return codec->input->I32();
    }
}

// Every call passes the instance Init stored (null when Init stored none).
void CheckInstance(void* instance) { FUZZ_CHECK(instance == nullptr || codec->instances.count(instance) == 1); }

int32_t RM_STDCALL StandinInit(const VideoInitRecord* record, void** instance) {
    FUZZ_CHECK(record != nullptr && instance != nullptr);
    FUZZ_CHECK(record->recordType == kVideoInitRecordType && record->outputType == kVideoInitOutputType);
    Announce(record->codedWidth, record->codedHeight);
    const uint8_t mode = codec->input->U8();
    const int32_t status = Status(mode);
    // A real codec may store an instance and still fail, or succeed without storing one.
    if ((mode & 0x30) != 0x30) {
        void* made = new int(1);
        codec->instances.insert(made);
        *instance = made;
    } else {
        Tried("Init stores no instance");
    }
    return status;
}

int32_t RM_STDCALL StandinCustomMessage(const void* message, void* instance) {
    CheckInstance(instance);
    const auto* list = static_cast<const SizeListMessage*>(message);
    FUZZ_CHECK(list->messageId == kSizeListMessageId);
    FUZZ_CHECK(list->pairCount >= 1 && list->pairCount <= kMaxSizeListPairs);
    for (uint32_t i = 0; i < list->pairCount; ++i) Announce(list->sizes[2 * i], list->sizes[2 * i + 1]);
    return Status(codec->input->U8());
}

int32_t RM_STDCALL StandinFree(void* instance) {
    CheckInstance(instance);
    codec->instances.erase(instance);
    delete static_cast<int*>(instance);
    return 0;
}

int32_t RM_STDCALL StandinHiveMessage(const void* message, void* instance) {
    CheckInstance(instance);
    const auto* flush = static_cast<const FlushMessage*>(message);
    FUZZ_CHECK(flush->messageId == kFlushMessageId && flush->value == 0);
    return Status(codec->input->U8());
}

int32_t RM_STDCALL StandinTransform(const uint8_t* payload, uint8_t* picture, const TransformInput* input,
                                    TransformOutput* output, void* instance) {
    CheckInstance(instance);
    FUZZ_CHECK(input->payloadLength <= uint32_t(std::numeric_limits<int32_t>::max()));
    FUZZ_CHECK(input->segmentCountMinusOne <= 255);
    // The codec reads its whole segment table and payload: a wrong length faults here.
    fuzz::Touch(input->segmentTable, 8 * (size_t(input->segmentCountMinusOne) + 1));
    fuzz::Touch(payload, input->payloadLength);
    FUZZ_CHECK(payload == input->segmentTable + 8 * (size_t(input->segmentCountMinusOne) + 1));

    fuzz::Input& in = *codec->input;
    const int32_t status = Status(in.U8());
    const uint8_t flagMode = in.U8();
    output->pictureFlags = flagMode < 200 ? 1 : (flagMode < 230 ? 0 : in.U32());
    if ((output->pictureFlags & 1) == 0) Tried("picture flag clear");
    output->timeMs = (in.U8() & 1) ? in.U32() : input->timeMs;
    uint32_t width = 0, height = 0;
    const uint8_t sizeMode = in.U8();
    if (sizeMode < 64 && codec->declaredWidth != 0) {
        // A picture at the declared size, as most pictures of a stream are: nothing to rescale.
        width = codec->declaredWidth;
        height = codec->declaredHeight;
    } else if (sizeMode < 128 && codec->sizeCount > 0) {
        const uint32_t pick = uint32_t(sizeMode - 64) % codec->sizeCount;
        width = codec->sizes[2 * pick];
        height = codec->sizes[2 * pick + 1];
    } else if (sizeMode < 176) {
        width = in.U16() % 66;
        height = in.U16() % 66;
    } else if (sizeMode < 192) {
        width = in.U16() % 1100;
        height = in.U16() % 1100;
    } else if (sizeMode < 224) {
        width = in.U32();
        height = in.U32();
    }
    output->decodedWidth = width;
    output->decodedHeight = height;
    const uint64_t pixels = uint64_t(width) * height;
    if (width == 0 || height == 0) Tried("decoded size 0");
    if (pixels > codec->maxPixels) Tried("decoded size larger than the buffers");
    if (width != 0 && height != 0 && pixels <= codec->maxPixels) Tried("decoded size announced (rescaled when not the declared)");
    // A picture the stream announced is written whole, as a real codec writes it; a size the
    // codec merely reports (larger than anything announced) comes with no picture bytes.
    if (status >= 0 && (output->pictureFlags & 1) && pixels <= codec->maxPixels) {
        const size_t bytes = size_t(pixels) * 3 / 2;
        // The picture, the one at the declared size and, at worst, a pass between them as wide
        // as the wider and as tall as the taller of the two.
        codec->pixelsMade += pixels + uint64_t(codec->declaredWidth) * codec->declaredHeight +
                             uint64_t(std::max(width, codec->declaredWidth)) * std::max(height, codec->declaredHeight);
        std::memset(picture, int(in.U8()), bytes);
        if (bytes > 0) picture[bytes - 1] = 0x5A;
    }
    return status;
}

StreamFormat MakeFormat(fuzz::Input& in, int32_t& width, int32_t& height, double& frameRate) {
    StreamFormat format{};
    format.kind = kKindVideo;
    static const uint32_t kFourccs[] = {fourcc::RV10, fourcc::RV20, fourcc::RV30, fourcc::RV40, fourcc::RV41,
                                        fourcc::COOK, fourcc::RAAC, MakeFourcc('R', 'V', '5', '0')};
    format.fourcc = kFourccs[in.U8() % 8];
    const uint8_t sizeMode = in.U8();
    if (sizeMode < 200) {
        width = int32_t(in.U8() % 50) - 2;
        height = int32_t(in.U8() % 50) - 2;
    } else if (sizeMode < 240) {
        width = int32_t(in.U16() % 258) - 2;
        height = int32_t(in.U16() % 258) - 2;
    } else {
        width = in.I32();
        height = in.I32();
        const int64_t product = int64_t(width) * height;
        // Big enough to allocate but not to overflow: bring it down so a run stays fast.
        if (width > 0 && height > 0 && 2 * product <= std::numeric_limits<int32_t>::max() &&
            uint64_t(product) > kMaxFuzzPixels) {
            width %= 512;
            height %= 512;
        }
    }
    if (width <= 0 || height <= 0) Tried("declared size <= 0");
    if (width > 0 && height > 0 && 2 * int64_t(width) * height > std::numeric_limits<int32_t>::max())
        Tried("declared size overflowing");
    format.width = width;
    format.height = height;
    static const double kRates[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    0.0, -5.0, 0.01, 0.0099, 1e-300, 25.0, 29.97, 23.976, 1e300};
    const uint8_t rateMode = in.U8();
    frameRate = rateMode < 240 ? kRates[rateMode % 12] : in.F64();
    if (std::isnan(frameRate)) Tried("NaN frame rate");
    if (!(frameRate >= 0.01)) Tried("frame rate below 0.01");
    format.frameRate = frameRate;
    return format;
}

// The stream header: fuzzed bytes, with a coded size that could allocate gigabytes brought down,
// and (but in rare inputs) the coded size and the size list kept to small pictures.
std::vector<uint8_t> MakeHeader(fuzz::Input& in, bool largeSizes) {
    size_t got = 0;
    const uint8_t* bytes = in.Bytes(in.U8(), &got);
    std::vector<uint8_t> header(bytes, bytes + got);
    const uint64_t limit = largeSizes ? kMaxFuzzPixels : kMostFuzzPixels;
    if (header.size() >= 16) {
        const uint32_t w = (uint32_t(header[12]) << 8) | header[13];
        const uint32_t h = (uint32_t(header[14]) << 8) | header[15];
        if (uint64_t(w) * h > limit && 2 * uint64_t(w) * h <= uint64_t(std::numeric_limits<int32_t>::max())) {
            header[12] &= largeSizes ? 0x01 : 0x00;
            header[14] &= largeSizes ? 0x01 : 0x00;
            if (!largeSizes) {  // a coded size of at most 63 x 63
                header[13] &= 0x3F;
                header[15] &= 0x3F;
            }
        }
    }
    for (size_t i = 34; !largeSizes && i + 1 < header.size() && i < 48; i += 2) {
        if (uint64_t(4 * header[i]) * (4 * header[i + 1]) > kMostFuzzPixels) {
            header[i] %= 16;
            header[i + 1] %= 16;
        }
    }
    if (header.size() < 34) Tried("stream header shorter than 34 bytes");
    if (header.size() >= 34 && header.size() < 48) Tried("size list past the header's end");
    return header;
}

void RegisterCodec(fuzz::Input& in, uint32_t streamFourcc) {
    platform::simulation::Reset();
    const uint8_t names = in.U8();
    // Each operation under its RV20 name, its RV40 name, both, or (rarely) neither.
    struct Operation {
        const char* rv20;
        const char* rv40;
        void* function;
    };
    const Operation operations[] = {
        {"RV20toYUV420CustomMessage", "RV40toYUV420CustomMessage", reinterpret_cast<void*>(&StandinCustomMessage)},
        {"RV20toYUV420Free", "RV40toYUV420Free", reinterpret_cast<void*>(&StandinFree)},
        {"RV20toYUV420HiveMessage", "RV40toYUV420HiveMessage", reinterpret_cast<void*>(&StandinHiveMessage)},
        {"RV20toYUV420Init", "RV40toYUV420Init", reinterpret_cast<void*>(&StandinInit)},
        {"RV20toYUV420Transform", "RV40toYUV420Transform", reinterpret_cast<void*>(&StandinTransform)},
    };
    std::vector<platform::simulation::Export> exports;
    for (size_t i = 0; i < 5; ++i) {
        const uint8_t family = (names >> 6) == 3 ? uint8_t(in.U8() % 4) : uint8_t(names >> 6);
        if (family == 3 && (names & 0x20) == 0) {
            Tried("library lacks an operation");
            continue;
        }
        if (family != 1) exports.push_back({operations[i].rv20, operations[i].function});
        if (family != 0) exports.push_back({operations[i].rv40, operations[i].function});
    }
    const char16_t* preferred = streamFourcc == fourcc::RV41 ? u"drvi.dll"
                                : streamFourcc == fourcc::RV20 ? u"drv2.dll" : u"drvc.dll";
    std::u16string legacy = u"drv?3260.dll";
    legacy[3] = char16_t((streamFourcc >> 16) & 0xFF);
    const std::u16string name = (names & 1) ? std::u16string(preferred) : legacy;
    switch ((names >> 1) & 7) {
        case 0: case 1: platform::simulation::RegisterApplicationLibrary(name, exports); break;
        case 2: {
            const std::u16string folder = u"D:\\Codecs\\";
            platform::simulation::SetDefaultValue(u"Helix\\HelixSDK\\10.0\\Preferences\\DT_Codecs", platform::kRegSz,
                                            folder.c_str(), uint32_t((folder.size() + 1) * 2));
            platform::simulation::RegisterLibrary(folder + name, exports);
            break;
        }
        case 3: platform::simulation::RegisterLibrary(u"C:\\Program Files\\Common Files\\Real\\Codecs\\" + name, exports); break;
        case 4: Tried("no codec library"); break;
        default: platform::simulation::RegisterApplicationLibrary(name, exports); break;
    }
}

void CheckPicture(const VideoPicture* picture, int32_t width, int32_t height) {
    FUZZ_CHECK(picture->kind == kKindVideo);
    FUZZ_CHECK(picture->pictureFlag == 1);
    FUZZ_CHECK(picture->time2 == picture->time);
    FUZZ_CHECK(picture->width == width && picture->height == height);
    const size_t p = size_t(width) * size_t(height);
    FUZZ_CHECK(picture->planeU == picture->planeY + p && picture->planeV == picture->planeU + p / 4);
    FUZZ_CHECK(picture->strideY == width && picture->strideU == width / 2);
    FUZZ_CHECK(picture->duration >= 0 && picture->duration <= 1000000000);
    // The host reads the whole picture.
    fuzz::Touch(picture->planeY, p + 2 * (p / 4));
}

void RunStream(fuzz::Input& in) {
    int32_t width = 0, height = 0;
    double frameRate = 0;
    const StreamFormat format = MakeFormat(in, width, height, frameRate);
    if (width > 0 && height > 0) {
        codec->declaredWidth = uint32_t(width);
        codec->declaredHeight = uint32_t(height);
    }
    RegisterCodec(in, format.fourcc);

    const uint8_t configMode = in.U8();
    std::vector<uint8_t> header = MakeHeader(in, configMode >= 240);
    std::unique_ptr<uint8_t[]> headerBytes = fuzz::ExactCopy(header.data(), header.size());
    CodecConfig config{};
    config.data = headerBytes.get();
    config.size = int32_t(header.size());
    const CodecConfig* configArgument = &config;
    if (configMode % 16 == 0) {
        configArgument = nullptr;
        Tried("no stream header");
    } else if (configMode % 16 == 1) {
        config.size = -int32_t(in.U16()) - 1;
        Tried("stream header size negative");
    }

    RMVBDecoder* handle = CreateDecoder(&format, configArgument);
    if (handle != nullptr) {
        for (int call = 0; call < 16 && !in.Empty() && codec->pixelsMade < kRunPixelBudget; ++call) {
            const uint8_t op = in.U8();
            if (op < 200) {
                const uint8_t lengthMode = in.U8();
                // Most packets short; one in four up to a full segment table and more.
                size_t length = lengthMode < 192 ? lengthMode : in.U16() % 3000;
                size_t got = 0;
                const uint8_t* bytes = in.Bytes(length, &got);
                std::unique_ptr<uint8_t[]> packet = fuzz::ExactCopy(bytes, got);
                if (got == 0) Tried("empty packet");
                if (got > 0 && got < 8 * size_t(bytes[0]) + 9) Tried("packet shorter than its segment table");
                InputSample sample{};
                sample.buffer = packet.get();
                sample.dataStart = 0;
                sample.dataEnd = int32_t(got);
                if ((op & 7) == 7 && got > 0) {
                    std::swap(sample.dataStart, sample.dataEnd);
                    Tried("dataEnd below dataStart");
                }
                sample.timestamp = (op & 8) ? in.I64() : int64_t(call) * 400000;
                sample.flags = in.U8();
                const int32_t consumed = DecodeSample(handle, &sample);
                const int32_t expected = sample.dataEnd > sample.dataStart ? sample.dataEnd - sample.dataStart : 0;
                FUZZ_CHECK(consumed == expected);
            } else if (op < 220) {
                FlushDecoder(handle);
            }
            if (void* output = GetDecodedOutput(handle)) {
                CheckPicture(static_cast<const VideoPicture*>(output), width, height);
                FUZZ_CHECK(GetDecodedOutput(handle) == nullptr);
            }
        }
        ReleaseDecoder(handle);
    }
    // Every instance freed and the library given back, whether the stream opened or not.
    FUZZ_CHECK(codec->instances.empty());
    FUZZ_CHECK(platform::simulation::TotalLoadCount() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    CodecState state;
    state.input = &input;
    codec = &state;
    RunStream(input);
    codec = nullptr;
    return 0;
}

// SPDX-License-Identifier: LGPL-2.1-or-later
// Speed of a rescaled picture through the plug-in DLL as a host meets it: the DLL loaded by path,
// its catalogue's RV40 row, DecodeSample and GetDecodedOutput of one picture that the stand-in
// codec delivers at the coded size and the plug-in rescales to the declared size, against memcpy
// of the declared picture. Each round times a batch of each, alternating which goes first; the
// ratio is taken within each round. Prints per case the median and 10th percentile of the ratio
// (the target is at most 4.0 on every case) and RESULT lines.
// Usage: decoder_step_bench.exe [PLUGIN.dll] [rounds, default 41]
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_stats.h"
#include "common/fourcc.h"
#include "plugin/decoder_info.h"
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"
#include "tests/video/video_header_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    uint32_t declaredWidth, declaredHeight, codedWidth, codedHeight;
};

const Case kCases[] = {{352, 288, 176, 144},   {640, 480, 320, 240},   {720, 576, 352, 288},
                       {1280, 720, 640, 480},  {320, 240, 640, 480},   {640, 360, 1280, 720},
                       {1920, 1080, 1280, 720}, {1280, 720, 1920, 1080}, {320, 240, 175, 99}};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One decoder of the case's stream through the row's entry points.
class Stream {
public:
    Stream(const DecoderInfo& row, const Case& c) : row_(row) {
        HeaderFields fields;
        fields.codedFourcc = fourcc::RV40;
        // The coded size is announced, so that the buffers hold the larger of the two pictures.
        fields.codedWidth = static_cast<uint16_t>(c.codedWidth);
        fields.codedHeight = static_cast<uint16_t>(c.codedHeight);
        fields.version = 0x40000000;
        header_ = BuildHeader(fields);
        const StreamFormat format = VideoFormat(fourcc::RV40, int32_t(c.declaredWidth), int32_t(c.declaredHeight));
        const CodecConfig config = ConfigOf(header_);
        handle_ = row_.CreateDecoder(&format, &config);
        packet_.assign(64, 0x11);
        packet_[0] = 0;
    }
    ~Stream() {
        if (handle_ != nullptr) row_.ReleaseDecoder(handle_);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool Open() const { return handle_ != nullptr; }
    // One picture in and out; false when none came out.
    bool Picture() {
        InputSample sample{};
        sample.timestamp = time_ += 40000;
        sample.buffer = packet_.data();
        sample.dataEnd = int32_t(packet_.size());
        sample.flags = kSampleSyncFlag;
        row_.DecodeSample(handle_, &sample);
        int outputs = 0;
        while (row_.GetDecodedOutput(handle_) != nullptr) ++outputs;
        return outputs == 1;
    }

private:
    const DecoderInfo& row_;
    std::vector<uint8_t> header_;
    std::vector<uint8_t> packet_;
    RMVBDecoder* handle_ = nullptr;
    int64_t time_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string pluginPath = argc > 1 ? argv[1] : "rmvbdec.dll";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 41;
    HMODULE plugin = LoadLibraryA(pluginPath.c_str());
    if (plugin == nullptr) {
        std::printf("decoder_step_bench: %s does not load\n", pluginPath.c_str());
        return 1;
    }
    using GetInfoFn = const DecoderInfo*(RM_STDCALL*)();
    const auto getInfo = reinterpret_cast<GetInfoFn>(reinterpret_cast<void*>(GetProcAddress(plugin, "GetDecoderInfoArray")));
    const DecoderInfo* row = getInfo != nullptr ? getInfo() : nullptr;
    while (row != nullptr && row->fourcc != 0 && row->fourcc != fourcc::RV40) ++row;
    if (row == nullptr || row->fourcc != fourcc::RV40) {
        std::printf("decoder_step_bench: no RV40 row\n");
        return 1;
    }
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    PlacedStandin standin;
    if (!standin.Place(root, folder, u"video_standin_rv20.dll", u"drvc.dll")) {
        std::printf("decoder_step_bench: the stand-in codec library does not load\n");
        return 1;
    }
    std::printf("decoder_step_bench: %s, %d rounds; step = DecodeSample + GetDecodedOutput of one picture\n"
                "coded at the second size and rescaled to the declared first; ratio = step / memcpy of the\n"
                "declared picture, within each round\n",
                pluginPath.c_str(), rounds);
    int failures = 0;
    for (const Case& c : kCases) {
        videostandin::Settings settings = videostandin::DefaultSettings();
        settings.decodedWidth = c.codedWidth;
        settings.decodedHeight = c.codedHeight;
        // The stand-in's own pattern writing is no part of the plug-in's step: the plug-in
        // rescales what the frame buffer holds (its last picture, in the cache as a codec's
        // freshly written picture would be).
        settings.writePicture = 0;
        standin.Configure(settings);
        Stream stream(*row, c);
        if (!stream.Open() || !stream.Picture()) {
            std::printf("%ux%u<-%ux%u: no picture\n", c.declaredWidth, c.declaredHeight, c.codedWidth, c.codedHeight);
            ++failures;
            continue;
        }
        const size_t bytes = size_t{c.declaredWidth} * c.declaredHeight * 3 / 2;
        std::vector<uint8_t> from(bytes, 0x40), to(bytes);
        // Batches of about 2 ms.
        const Clock::time_point probe = Clock::now();
        stream.Picture();
        const int batch = std::max(1, int(0.002 / std::max(Seconds(Clock::now() - probe), 1e-7)));
        std::vector<double> ratios, steps, copies;
        for (int round = 0; round < rounds; ++round) {
            double step = 0, copy = 0;
            for (int order = 0; order < 2; ++order) {
                const bool stepNow = (order == 0) == (round % 2 == 0);
                const Clock::time_point start = Clock::now();
                if (stepNow) {
                    for (int i = 0; i < batch; ++i) stream.Picture();
                    step = Seconds(Clock::now() - start) / batch;
                } else {
                    for (int i = 0; i < batch; ++i) {
                        from[size_t(i) % bytes] = uint8_t(i);
                        std::memcpy(to.data(), from.data(), bytes);
                    }
                    copy = Seconds(Clock::now() - start) / batch;
                }
            }
            steps.push_back(step * 1e6);
            copies.push_back(copy * 1e6);
            ratios.push_back(step / copy);
        }
        const double median = Quantile(ratios, 0.5);
        std::printf("%4ux%-4u<-%4ux%-4u step %8.1f us  memcpy %7.1f us  ratio median %5.2f  p10 %5.2f  %s\n",
                    c.declaredWidth, c.declaredHeight, c.codedWidth, c.codedHeight, Quantile(steps, 0.5),
                    Quantile(copies, 0.5), median, Quantile(ratios, 0.1), median <= 4.0 ? "target met" : "TARGET MISSED");
        std::printf("RESULT %ux%u<-%ux%u %.3f %.3f\n", c.declaredWidth, c.declaredHeight, c.codedWidth, c.codedHeight,
                    median, Quantile(ratios, 0.1));
    }
    FreeLibrary(plugin);
    return failures == 0 ? 0 : 1;
}

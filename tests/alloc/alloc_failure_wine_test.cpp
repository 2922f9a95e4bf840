// SPDX-License-Identifier: LGPL-2.1-or-later
// The allocation-failure sweep of CreateDecoder (tests/alloc/alloc_sweep.h) under Wine, with the
// stand-in codec DLLs loaded by the real loader from the folder that a private
// HKEY_CLASSES_ROOT names (the RealNetworks value, or the Helix value where the case says so).
// After every refused creation and every release, the stand-in's call log shows no codec
// instance left, and once the test drops its own load no library is still loaded.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "codeclib/codec_library_search.h"
#include "common/fourcc.h"
#include "tests/alloc/alloc_sweep.h"
#include "tests/standins/audio/audio_standin_control.h"
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"

namespace {

using allocsweep::CreateCase;

const char16_t* FileFor(uint32_t code) {
    switch (code) {
        case fourcc::RV20: return u"drv2.dll";
        case fourcc::COOK: return u"COOK.dll";
        case fourcc::SIPR: return u"SIPR.dll";
        case fourcc::RAAC:
        case fourcc::RACP: return u"RAAC.dll";
        default: return u"drvc.dll";
    }
}

class CreateDecoderAllocationTest : public ::testing::TestWithParam<CreateCase> {
protected:
    bool IsVideo() const { return GetParam().kind == kKindVideo; }

    // Places the stand-in, names its folder and gives it the settings with a fresh log.
    void Place() {
        const CreateCase& c = GetParam();
        ASSERT_TRUE(standin.Place(root, folder, IsVideo() ? u"video_standin_rv40.dll" : u"audio_standin_full.dll",
                                  FileFor(c.fourcc)));
        if (c.viaHelixFolder) {
            root.RemoveKey(kRealNetworksCodecsKey);
            root.SetFolder(kHelixCodecsKey, folder.Path());
        }
        videoLog.count = 0;
        audioLog.count = 0;
        if (IsVideo()) {
            videostandin::Settings settings = videostandin::DefaultSettings();
            settings.decodedWidth = c.codedWidth;  // pictures at the coded size, rescaled where it differs
            settings.decodedHeight = c.codedHeight;
            settings.log = &videoLog;
            ASSERT_TRUE(standin.Configure(settings));
        } else {
            audiostandin::Settings settings = audiostandin::DefaultSettings();
            settings.log = &audioLog;
            ASSERT_TRUE(standin.Configure(settings));
        }
    }

    // Instances the codec made and the plug-in has not given back, from the call log.
    size_t LiveInstances() const {
        if (IsVideo()) {
            std::multiset<uintptr_t> live;
            for (uint32_t i = 0; i < videoLog.count; ++i) {
                const videostandin::Call& call = videoLog.calls[i];
                if (call.operation == videostandin::kInit && call.instance != 0) live.insert(call.instance);
                if (call.operation == videostandin::kFree && live.count(call.instance) != 0)
                    live.erase(live.find(call.instance));
            }
            return live.size() + videoLog.dropped;
        }
        // Each open operation stores into the same field: the last handle stored is the stream's.
        uintptr_t live = 0;
        for (uint32_t i = 0; i < audioLog.count; ++i) {
            const audiostandin::Call& call = audioLog.calls[i];
            const bool open = call.operation == audiostandin::kOpenCodec || call.operation == audiostandin::kOpenCodec2;
            if (open && call.instance != 0) live = call.instance;
            if (call.operation == audiostandin::kCloseCodec && call.instance == live) live = 0;
        }
        return (live != 0 ? 1 : 0) + audioLog.dropped;
    }

    void ExpectNothingHeld(const char* when, uint32_t n) {
        EXPECT_EQ(LiveInstances(), 0u) << when << ", allocation " << n;
        standin.DropOwnLoad();
        EXPECT_FALSE(standin.Loaded()) << when << ", allocation " << n;
        Place();
    }

    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    PlacedStandin standin;
    videostandin::Log videoLog{};
    audiostandin::Log audioLog{};
};

TEST_P(CreateDecoderAllocationTest, EachFailedAllocationEndsTheCreationCleanly) {
    Place();
    allocsweep::SweepCreateDecoder(GetParam(), [this](const char* when, uint32_t n) { ExpectNothingHeld(when, n); });
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CreateDecoderAllocationTest, ::testing::ValuesIn(allocsweep::Cases()),
                         [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

}  // namespace

// SPDX-License-Identifier: LGPL-2.1-or-later
// The host's side of a codec test: handles released as a host releases them, codec
// configurations and packets built from bytes, and one stand-in codec library placed in a
// private codec folder and configured through the test's own load of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "codeclib/platform.h"
#include "common/callconv.h"
#include "plugin/entry_points.h"
#include "common/host_records.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/stream_formats.h"

struct HandleRelease {
    void operator()(RMVBDecoder* handle) const { ReleaseDecoder(handle); }
};
using Handle = std::unique_ptr<RMVBDecoder, HandleRelease>;

inline CodecConfig ConfigOf(const uint8_t* data, int32_t size) {
    CodecConfig config{};
    config.data = data;
    config.size = size;
    return config;
}

inline CodecConfig ConfigOf(const std::vector<uint8_t>& bytes) { return ConfigOf(bytes.data(), int32_t(bytes.size())); }

// Hands the whole packet to DecodeSample as a host does.
inline int32_t FeedPacket(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time, uint32_t flags) {
    InputSample sample{};
    sample.timestamp = time;
    sample.buffer = packet.data();
    sample.dataStart = 0;
    sample.dataEnd = int32_t(packet.size());
    sample.flags = flags;
    return DecodeSample(handle, &sample);
}

// One stand-in placed where the plug-in will find it. The test keeps a load of its own so that
// it can configure the stand-in before any decoder exists; DropOwnLoad leaves only the
// decoders' uses.
class PlacedStandin {
public:
    PlacedStandin() = default;
    ~PlacedStandin() { DropOwnLoad(); }
    PlacedStandin(const PlacedStandin&) = delete;
    PlacedStandin& operator=(const PlacedStandin&) = delete;

    // Copies the built stand-in into folder as fileName, names the folder as the RealNetworks
    // codecs folder and loads the copy; false when it does not load.
    bool Place(testenv::PrivateClassesRoot& root, const testenv::TempFolder& folder, const char16_t* builtName,
               const char16_t* fileName) {
        DropOwnLoad();
        path_ = folder.Place(fileName, builtName);
        root.SetFolder(kRealNetworksCodecsKey, folder.Path());
        ownLoad_ = platform::LoadLibraryFullPath(path_.c_str());
        return ownLoad_ != nullptr;
    }

    // Sends settings through the stand-in's StandinConfigure export; false without the test's
    // own load or without the export.
    template <typename Settings>
    bool Configure(const Settings& settings) const {
        if (ownLoad_ == nullptr) return false;
        using ConfigureFn = void(RM_STDCALL*)(const Settings*);
        auto configure = reinterpret_cast<ConfigureFn>(platform::FindExport(ownLoad_, "StandinConfigure"));
        if (configure == nullptr) return false;
        configure(&settings);
        return true;
    }

    void DropOwnLoad() {
        if (ownLoad_ != nullptr) platform::UnloadModule(ownLoad_);
        ownLoad_ = nullptr;
    }

    bool Loaded() const { return !path_.empty() && testenv::IsLoaded(path_); }
    const std::u16string& Path() const { return path_; }

private:
    std::u16string path_;
    platform::Module ownLoad_ = nullptr;
};

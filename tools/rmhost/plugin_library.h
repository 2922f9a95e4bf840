// SPDX-License-Identifier: LGPL-2.1-or-later
// The plug-in as a host sees it: a DLL loaded by path, its one export and its catalogue.
#pragma once

#include <filesystem>

#include "platform/win32_handles.h"
#include "plugin/decoder_info.h"

namespace rmhost {

class PluginLibrary {
public:
    // Throws HostError when the DLL cannot be loaded or lacks the export.
    explicit PluginLibrary(const std::filesystem::path& path);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const DecoderInfo* Catalogue() const { return catalogue_; }
    // The first row serving the fourcc, or null.
    const DecoderInfo* FindRow(uint32_t fourcc) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    win32::UniqueLibrary module_;
    const DecoderInfo* catalogue_ = nullptr;
};

// One decoder handle, released through its row's entry point.
class DecoderHandle {
public:
    DecoderHandle(const DecoderInfo& row, RMVBDecoder* handle) : row_(&row), handle_(handle) {}
    ~DecoderHandle() {
        if (handle_ != nullptr) row_->ReleaseDecoder(handle_);
    }
    DecoderHandle(const DecoderHandle&) = delete;
    DecoderHandle& operator=(const DecoderHandle&) = delete;

    RMVBDecoder* get() const { return handle_; }
    const DecoderInfo& Row() const { return *row_; }

private:
    const DecoderInfo* row_;
    RMVBDecoder* handle_;
};

// The rmvbdec.dll beside the running executable.
std::filesystem::path DefaultPluginPath();

}  // namespace rmhost

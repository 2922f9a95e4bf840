// SPDX-License-Identifier: LGPL-2.1-or-later
// --codecs DIR: points the plug-in's codec search at one folder for this process only. While
// the object lives, HKEY_CLASSES_ROOT of the process is mapped to a private volatile key whose
// two DT_Codecs default values name DIR; the user's registry is never written, and the key is
// removed afterwards (being volatile, it would not outlive the session even after a crash).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/classes_root_override.h"

namespace rmhost {

class CodecsFolderOverride {
public:
    // Throws HostError when DIR is no folder or the mapping cannot be made.
    explicit CodecsFolderOverride(const std::filesystem::path& folder);
    ~CodecsFolderOverride();
    CodecsFolderOverride(const CodecsFolderOverride&) = delete;
    CodecsFolderOverride& operator=(const CodecsFolderOverride&) = delete;

    // The folder as written to the values: full path, ending in a backslash.
    const std::wstring& Folder() const { return folder_; }

private:
    std::wstring folder_;
    std::unique_ptr<ClassesRootOverride> root_;
};

}  // namespace rmhost

// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/codecs_override.h"

#include "codeclib/codec_library_search.h"
#include "platform/win32_text.h"
#include "tools/rmhost/host_error.h"

namespace rmhost {

// Resolves the folder to a full path and checks it, then redirects this process's classes root and
// writes the path into both codec values. Each failing step throws HostError, so a finished object
// has both values set. On a throw the destructor body does not run, but members already built,
// root_ among them, are still released.
CodecsFolderOverride::CodecsFolderOverride(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(folder, error);
    // The error_code overload reports a missing folder as false, so it ends in this HostError too.
    if (error || !std::filesystem::is_directory(full, error)) {
        throw HostError("--codecs: " + folder.u8string() + " is not a folder");
    }
    folder_ = full.wstring();
    if (folder_.empty() || (folder_.back() != L'\\' && folder_.back() != L'/')) folder_.push_back(L'\\');

    // The process id in the key name keeps runs going on at the same time apart.
    root_ = std::make_unique<ClassesRootOverride>(L"Software\\rmvbdec-rmhost-" + std::to_wstring(GetCurrentProcessId()),
                                                  true);
    if (root_->Status() != ERROR_SUCCESS) {
        throw HostError("--codecs: cannot map HKEY_CLASSES_ROOT of this process to a private key (status " +
                        std::to_string(root_->Status()) + ")");
    }
    for (const char16_t* key : {kRealNetworksCodecsKey, kHelixCodecsKey}) {
        const LONG status = root_->SetDefaultString(Wide(key), folder_);
        if (status != ERROR_SUCCESS) {
            throw HostError("--codecs: cannot set the private folder value (status " + std::to_string(status) + ")");
        }
    }
}

CodecsFolderOverride::~CodecsFolderOverride() = default;

}  // namespace rmhost

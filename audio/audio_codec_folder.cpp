// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/audio_codec_folder.h"

#include <cstring>

// Derives the two texts an audio codec library is handed from its module file name. CodecFolderOf
// gets the name and its length from the platform, and CodecFolderFromModuleName keeps what ends at
// the last backslash, or leaves the folder empty. AccessPathFor then puts the prefix before that
// folder.
void CodecFolderFromModuleName(const char* name, uint32_t length, char (&folder)[kCodecFolderCapacity]) {
    folder[0] = 0;
    if (name == nullptr || length == 0 || length >= kCodecFolderCapacity) return;
    const char* lastSeparator = nullptr;
    for (const char* p = name; p != name + length; ++p) {
        if (*p == '\\') lastSeparator = p;
    }
    if (lastSeparator == nullptr) return;
    // The added 1 keeps the backslash: "C:\a\b.dll" has its last one at index 4, so 5 characters
    // are copied.
    const size_t folderLength = size_t(lastSeparator + 1 - name);
    std::memcpy(folder, name, folderLength);
    folder[folderLength] = 0;
}

void CodecFolderOf(platform::Module module, char (&folder)[kCodecFolderCapacity]) {
    char name[kCodecFolderCapacity] = {};
    const uint32_t length = platform::ModuleFileNameAnsi(module, name, kCodecFolderCapacity);
    CodecFolderFromModuleName(name, length, folder);
}

void AccessPathFor(const char* folder, char (&accessPath)[kAccessPathCapacity]) {
    std::memcpy(accessPath, kAccessPathPrefix, kAccessPathPrefixLength);
    // At most 259 characters are taken, so 10 of prefix, the folder and the terminator just fill
    // the 270 of accessPath.
    const size_t length = strnlen(folder, kCodecFolderCapacity - 1);
    std::memcpy(accessPath + kAccessPathPrefixLength, folder, length);
    accessPath[kAccessPathPrefixLength + length] = 0;
}

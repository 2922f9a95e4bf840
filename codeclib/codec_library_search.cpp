#include "codeclib/codec_library_search.h"

#include <memory>
#include <mutex>
#include <new>

#include "codeclib/cache_lock.h"
#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"

const char16_t kRealNetworksCodecsKey[] = u"Software\\RealNetworks\\Preferences\\DT_Codecs";
const char16_t kHelixCodecsKey[] = u"Helix\\HelixSDK\\10.0\\Preferences\\DT_Codecs";
const char16_t kCommonCodecsFolder[] = u"Program Files\\Common Files\\Real\\Codecs\\";
static_assert(sizeof(kCommonCodecsFolder) / sizeof(char16_t) == 40, "39 units and the terminator");

namespace {

struct KeyCloser {
    void operator()(void* key) const { platform::CloseKey(key); }
};
using UniqueKey = std::unique_ptr<void, KeyCloser>;

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The text before the first NUL unit of a buffer of `units` units.
std::u16string TextBeforeNul(const char16_t* buffer, uint32_t units) {
    uint32_t length = 0;
    while (length < units && buffer[length] != 0) ++length;
    return std::u16string(buffer, length);
}

}  // namespace

int32_t ReadDefaultStringValue(platform::RegistryKey key, char16_t* buffer, uint32_t& count) {
    uint32_t byteSize = count * 2;
    count = 0;
    uint32_t type = 0;
    const int32_t status = platform::QueryDefaultValue(key, &type, buffer, &byteSize);
    if (status != 0) return status;
    if (type != platform::kRegSz && type != platform::kRegExpandSz) return platform::kErrorInvalidData;
    if (byteSize == 0) {
        buffer[0] = 0;
        return 0;
    }
    if (byteSize % 2 != 0) return platform::kErrorInvalidData;
    if (buffer[byteSize / 2 - 1] != 0) return platform::kErrorInvalidData;
    count = byteSize / 2;
    return 0;
}

std::u16string ReadCodecFolder(const char16_t* keyPath) {
    platform::RegistryKey opened = nullptr;
    if (platform::OpenClassesRootKey(keyPath, &opened) != 0 || opened == nullptr) return {};
    UniqueKey key(opened);
    char16_t buffer[kSearchBufferUnits] = {};
    uint32_t count = kSearchBufferUnits;
    if (ReadDefaultStringValue(key.get(), buffer, count) != 0) return {};
    // A successful read holds its terminator inside the buffer.
    std::u16string folder = TextBeforeNul(buffer, kSearchBufferUnits);
    if (folder.empty()) return {};
    if (!IsSeparator(folder.back())) folder.push_back(u'\\');
    return folder;
}

std::u16string CommonCodecsFolderFrom(uint32_t queryResult, const char16_t* buffer, uint32_t capacity) {
    // 0 is a failure; a result of the capacity or more is the size the text would need, and
    // then nothing in the buffer was written for us.
    if (queryResult == 0 || queryResult >= capacity) return {};
    std::u16string folder = TextBeforeNul(buffer, queryResult < 3 ? queryResult : 3);
    folder += kCommonCodecsFolder;
    return folder;
}

std::u16string CommonCodecsFolder() {
    char16_t buffer[kSearchBufferUnits] = {};
    const uint32_t length = platform::WindowsDirectory(buffer, kSearchBufferUnits);
    return CommonCodecsFolderFrom(length, buffer, kSearchBufferUnits);
}

CodecFolders ReadCodecFolders() {
    CodecFolders folders;
    folders.realNetworks = ReadCodecFolder(kRealNetworksCodecsKey);
    folders.helix = ReadCodecFolder(kHelixCodecsKey);
    folders.common = CommonCodecsFolder();
    return folders;
}

std::vector<std::u16string> BuildCandidateList(const CodecFolders& folders, const char16_t* preferredName,
                                               const char16_t* legacyName) {
    std::vector<std::u16string> candidates;
    candidates.reserve(8);
    for (const char16_t* name : {preferredName, legacyName}) {
        for (const std::u16string* folder : {&folders.helix, &folders.realNetworks, &folders.common}) {
            if (!folder->empty()) candidates.push_back(*folder + name);
        }
        candidates.push_back(name);
    }
    return candidates;
}

bool IsBareName(const std::u16string& candidate) {
    return candidate.find_first_of(u"\\/:") == std::u16string::npos;
}

platform::Module LoadCandidate(const std::u16string& candidate) {
    return IsBareName(candidate) ? platform::LoadLibraryBareName(candidate.c_str())
                                 : platform::LoadLibraryFullPath(candidate.c_str());
}

platform::Module KeepLoadedLibrary(CodecLibraryCache& cache, const std::u16string& path, platform::Module module) {
    try {
        cache.Add(path, module);
    } catch (const std::bad_alloc&) {
        // No entry would hold this load, so nothing could ever give it back.
        platform::UnloadModule(module);
        return nullptr;
    }
    return module;
}

platform::Module LoadCodecLibrary(const char16_t* preferredName, const char16_t* legacyName) {
    std::lock_guard<std::recursive_mutex> lock(CodecCacheLock());
    if (platform::Module shared = FindCodecLibrary(preferredName, legacyName)) return shared;

    std::vector<std::u16string> candidates;
    try {
        candidates = BuildCandidateList(ReadCodecFolders(), preferredName, legacyName);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (const std::u16string& candidate : candidates) {
        if (platform::Module module = LoadCandidate(candidate)) {
            return KeepLoadedLibrary(TheCodecLibraryCache(), candidate, module);
        }
    }
    return nullptr;
}

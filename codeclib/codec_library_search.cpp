// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codeclib/codec_library_search.h"

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "common/enum_text.h"
#include "codeclib/platform_handles.h"

const char16_t kRealNetworksCodecsKey[] = u"Software\\RealNetworks\\Preferences\\DT_Codecs";
const char16_t kHelixCodecsKey[] = u"Helix\\HelixSDK\\10.0\\Preferences\\DT_Codecs";
const char16_t kCommonCodecsFolder[] = u"Program Files\\Common Files\\Real\\Codecs\\";
const char16_t kCommonCodecsFolderX86[] = u"Program Files (x86)\\Common Files\\Real\\Codecs\\";
static_assert(sizeof(kCommonCodecsFolder) / sizeof(char16_t) == 40, "39 units and the terminator");
// The 1 is the separator ReadCodecFolder may add to a full buffer of text, the 16 the room kept
// for the file name.
static_assert(kSearchBufferUnits + 1 + 16 < CodecPath::kCapacity, "a folder and a file name fit a path");

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The text before the first NUL unit of a buffer of `units` units.
std::u16string_view TextBeforeNul(const char16_t* buffer, uint32_t units) {
    uint32_t length = 0;
    while (length < units && buffer[length] != 0) ++length;
    return std::u16string_view(buffer, length);
}

}  // namespace

// On entry count is the buffer's capacity in units; on success it is the units read, terminator
// included, so a stored "C:\" of 8 bytes gives 4. It is zeroed before the query, so a failure
// leaves 0, as does an empty value.
int32_t ReadDefaultStringValue(platform::RegistryKey key, char16_t* buffer, uint32_t& count) {
    uint32_t byteSize = count * 2;
    count = 0;
    uint32_t type = 0;
    const int32_t status = platform::QueryDefaultValue(key, &type, buffer, &byteSize);
    if (status != 0) return status;
    if (type != platform::kRegSz && type != platform::kRegExpandSz) return platform::kErrorInvalidData;
    // Handled before the terminator check, where byteSize / 2 - 1 would wrap around and index far
    // outside the buffer.
    if (byteSize == 0) {
        buffer[0] = 0;
        return 0;
    }
    if (byteSize % 2 != 0) return platform::kErrorInvalidData;
    // The registry does not guarantee that stored string data ends in a NUL, so unterminated text
    // is refused here and callers may rely on the terminator.
    if (buffer[byteSize / 2 - 1] != 0) return platform::kErrorInvalidData;
    count = byteSize / 2;
    return 0;
}

// Accepts a drive with a separator ("C:\x", "C:/x") or a server path ("\\server"). "C:x" and "\x"
// are refused because they depend on the current directory or drive.
bool IsAbsoluteFolder(std::u16string_view folder) {
    if (folder.size() >= 3 && folder[1] == u':' && IsSeparator(folder[2])) {
        // Setting bit 0x20 folds upper case onto lower, 'C' (0x43) to 'c' (0x63); only the ASCII
        // letters land in a..z this way.
        const char16_t drive = char16_t(folder[0] | 0x20);
        return drive >= u'a' && drive <= u'z';
    }
    return folder.size() >= 3 && IsSeparator(folder[0]) && IsSeparator(folder[1]) && !IsSeparator(folder[2]);
}

CodecPath ReadCodecFolder(const char16_t* keyPath) {
    platform::UniqueRegistryKey key;
    if (platform::OpenClassesRootKey(keyPath, key.put()) != 0 || !key) return {};
    char16_t buffer[kSearchBufferUnits] = {};
    uint32_t count = kSearchBufferUnits;
    if (ReadDefaultStringValue(key.get(), buffer, count) != 0) return {};
    // A successful read holds its terminator inside the buffer.
    const std::u16string_view text = TextBeforeNul(buffer, kSearchBufferUnits);
    if (text.empty() || !IsAbsoluteFolder(text)) return {};
    CodecPath folder;
    // Any text the buffer holds fits with its separator; a path that did not would be no folder.
    if (!folder.Append(text)) return {};
    // File names are later appended directly to the folder, so it has to end in a separator:
    // "D:\Codecs" becomes "D:\Codecs\", while "D:\Codecs/" stays as it is.
    if (!IsSeparator(folder.back()) && !folder.Append(u"\\")) return {};
    return folder;
}

namespace {

// The first three units of the Windows directory (its drive) followed by the folder, or empty.
CodecPath OnWindowsDrive(uint32_t queryResult, const char16_t* buffer, uint32_t capacity, const char16_t* folderText) {
    // 0 is a failure; a result of the capacity or more is the size the text would need, and
    // then nothing in the buffer was written for us.
    if (queryResult == 0 || queryResult >= capacity) return {};
    CodecPath folder;
    // With "C:\Windows" only "C:\" is kept, giving "C:\Program Files\Common Files\Real\Codecs\"
    // for the plain folder. The cap at queryResult keeps a shorter result from being read past its
    // own length.
    if (!folder.Append(TextBeforeNul(buffer, queryResult < 3 ? queryResult : 3)) || !folder.Append(folderText)) {
        return {};
    }
    return folder;
}

}  // namespace

CodecPath CommonCodecsFolderFrom(uint32_t queryResult, const char16_t* buffer, uint32_t capacity) {
    return OnWindowsDrive(queryResult, buffer, capacity, kCommonCodecsFolder);
}

CodecPath CommonCodecsFolderFor(const CommonFilesFacts& facts) {
    if (!facts.wow64) return CommonCodecsFolderFrom(facts.windowsQueryResult, facts.windowsDirectory, facts.capacity);
    // The recorded folder only when it names its drive or server and the whole path fits.
    CodecPath folder;
    // The absolute test comes first and guarantees at least three units, so back() has something
    // to read. If a later append fails, the partly built folder is dropped and the Windows drive
    // is used below.
    if (IsAbsoluteFolder(facts.commonFilesX86) && folder.Append(facts.commonFilesX86) &&
        (IsSeparator(folder.back()) || folder.Append(u"\\")) && folder.Append(u"Real\\Codecs\\")) {
        return folder;
    }
    return OnWindowsDrive(facts.windowsQueryResult, facts.windowsDirectory, facts.capacity, kCommonCodecsFolderX86);
}

CodecPath CommonCodecsFolder() {
    char16_t windows[kSearchBufferUnits] = {};
    const uint32_t length = platform::WindowsDirectory(windows, kSearchBufferUnits);
    char16_t x86[kSearchBufferUnits] = {};
    uint32_t x86Length = 0;
    const bool wow64 = platform::Wow64CommonFiles(x86, kSearchBufferUnits, x86Length);
    // x86Length starts at 0, so if no folder is reported the view is empty, fails the absolute
    // test and leads to the Windows drive. The views point into the local buffers, which outlive
    // this call; the result is a path of its own.
    return CommonCodecsFolderFor({length, windows, kSearchBufferUnits, wow64, std::u16string_view(x86, x86Length)});
}

CodecFolders ReadCodecFolders() {
    CodecFolders folders;
    folders.realNetworks = ReadCodecFolder(kRealNetworksCodecsKey);
    folders.helix = ReadCodecFolder(kHelixCodecsKey);
    folders.common = CommonCodecsFolder();
    return folders;
}

const char* CandidateSourceName(CandidateSource source) {
    static const char* const kTexts[kCandidateSourceCount] = {"Helix DT_Codecs folder", "RealNetworks DT_Codecs folder",
                                                              "common codecs folder", "bare name"};
    return EnumText(source, kTexts);
}

// All places are tried for the preferred name before any for the legacy one, so a preferred bare
// name comes ahead of a legacy file in a folder. With three folders the list has 8 entries; with
// the Helix folder empty it has 6, starting at the RealNetworks folder.
CandidateList BuildCandidateList(const CodecFolders& folders, const char16_t* preferredName,
                                 const char16_t* legacyName) {
    struct Folder {
        const CodecPath* path;
        CandidateSource source;
    };
    const Folder order[] = {{&folders.helix, CandidateSource::HelixFolder},
                            {&folders.realNetworks, CandidateSource::RealNetworksFolder},
                            {&folders.common, CandidateSource::CommonFolder}};
    static_assert(sizeof(order) / sizeof(order[0]) + 1 == kCandidateSourceCount, "the folders, then the bare name");
    CandidateList list;
    const auto add = [&list](const CodecPath* folder, const char16_t* name, CandidateSource source, bool legacy) {
        // The candidate is built in the next free slot and count advances only at the end, so one
        // that does not fit is not listed and its slot is reused. Hence the Clear: the slot may
        // still hold part of a refused path.
        CodecCandidate& candidate = list.entries[list.count];
        candidate.path.Clear();
        // Every folder and file name the plug-in makes fits; a text that did not is no candidate.
        if (folder != nullptr && !candidate.path.Append(folder->view())) return;
        if (!candidate.path.Append(TextOf(name))) return;
        candidate.source = source;
        candidate.legacyName = legacy;
        ++list.count;
    };
    for (const bool legacy : {false, true}) {
        const char16_t* name = legacy ? legacyName : preferredName;
        for (const Folder& folder : order) {
            // An empty folder has to be skipped: appending the name to it would give a bare name
            // marked as a full path.
            if (!folder.path->empty()) add(folder.path, name, folder.source, legacy);
        }
        add(nullptr, name, CandidateSource::BareName, legacy);
    }
    return list;
}

// The recorded source, not the look of the path, picks the loader call.
platform::Module LoadCandidate(const CodecCandidate& candidate) {
    return candidate.source == CandidateSource::BareName ? platform::LoadLibraryBareName(candidate.path.c_str())
                                                          : platform::LoadLibraryFullPath(candidate.path.c_str());
}

platform::Module LoadCodecLibrary(const char16_t* preferredName, const char16_t* legacyName) {
    // A hit has already counted this use. The cache compares its stored candidate text with the
    // names given, so a library loaded as folder plus file name does not match a plain file name,
    // and such a request goes through the search again.
    if (platform::Module shared = FindCodecLibrary(preferredName, legacyName)) return shared;
    // The registry and the loader are used without the cache's lock (see KeepLoadedLibrary).
    const CandidateList candidates = BuildCandidateList(ReadCodecFolders(), preferredName, legacyName);
    for (const CodecCandidate& candidate : candidates) {
        if (platform::Module module = LoadCandidate(candidate)) {
            // The first candidate that loads ends the search, even when the cache cannot store it
            // and null comes back. The module returned may be one another thread recorded
            // meanwhile, so use this result and not the local module.
            return KeepLoadedLibrary(TheCodecLibraryCache(), CodecLibraryCacheLock(), candidate.path, module,
                                     preferredName, legacyName);
        }
    }
    return nullptr;
}

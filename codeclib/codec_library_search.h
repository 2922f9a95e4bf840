// Where codec libraries are looked for: two registry folders, the common codecs folder under
// the Windows drive, then the bare file names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codeclib/platform.h"

class CodecLibraryCache;

constexpr uint32_t kSearchBufferUnits = 520;

extern const char16_t kRealNetworksCodecsKey[];  // Software\RealNetworks\Preferences\DT_Codecs
extern const char16_t kHelixCodecsKey[];         // Helix\HelixSDK\10.0\Preferences\DT_Codecs
extern const char16_t kCommonCodecsFolder[];     // Program Files\Common Files\Real\Codecs\ (39 units)

// Reads the default value of an open key. count: capacity in units in, units held (with the
// terminator) out. 0 on success, the registry's code, or 13 for data that is no proper string.
int32_t ReadDefaultStringValue(platform::RegistryKey key, char16_t* buffer, uint32_t& count);

// The folder the key's default value names, ending in a separator, or empty.
std::u16string ReadCodecFolder(const char16_t* keyPath);

// The common codecs folder made from a Windows directory query's result and buffer: the first
// three units of the directory and the fixed folder, or empty when the query failed (0) or the
// directory did not fit (a result of the capacity or more).
std::u16string CommonCodecsFolderFrom(uint32_t queryResult, const char16_t* buffer, uint32_t capacity);

// The common codecs folder on the Windows drive, or empty.
std::u16string CommonCodecsFolder();

struct CodecFolders {
    std::u16string helix;
    std::u16string realNetworks;
    std::u16string common;
};

// Reads the three folders afresh (RealNetworks first, then Helix, then the common folder).
CodecFolders ReadCodecFolders();

// The candidates in the order they are tried; a folder entry only for a non-empty folder.
std::vector<std::u16string> BuildCandidateList(const CodecFolders& folders, const char16_t* preferredName,
                                               const char16_t* legacyName);

// True for a candidate without a folder, which the loader looks for by itself.
bool IsBareName(const std::u16string& candidate);

// Loads one candidate the way the search does: full paths through the loader's path rules,
// bare names from the application and system folders only.
platform::Module LoadCandidate(const std::u16string& candidate);

// Records a load the search has just made in the cache. When no entry can be stored the load
// is undone, so that nothing stays loaded that no entry holds, and none is given.
platform::Module KeepLoadedLibrary(CodecLibraryCache& cache, const std::u16string& path, platform::Module module);

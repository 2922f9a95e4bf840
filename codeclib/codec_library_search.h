// SPDX-License-Identifier: LGPL-2.1-or-later
// Where codec libraries are looked for: two registry folders, the common codecs folder under
// the Windows drive, then the bare file names. The plug-in's search and `rmhost probe` both work
// from these functions, so the tool describes exactly the search the plug-in makes.
#pragma once

#include <cstdint>

#include "codeclib/codec_path.h"
#include "codeclib/platform.h"

constexpr uint32_t kSearchBufferUnits = 520;

extern const char16_t kRealNetworksCodecsKey[];  // Software\RealNetworks\Preferences\DT_Codecs
extern const char16_t kHelixCodecsKey[];         // Helix\HelixSDK\10.0\Preferences\DT_Codecs
extern const char16_t kCommonCodecsFolder[];     // Program Files\Common Files\Real\Codecs\ (39 units)
extern const char16_t kCommonCodecsFolderX86[];  // Program Files (x86)\Common Files\Real\Codecs\ (under WOW64)

// Reads the default value of an open key. count: capacity in units in, units held (with the
// terminator) out. 0 on success, the registry's code, or 13 for data that is no proper string.
int32_t ReadDefaultStringValue(platform::RegistryKey key, char16_t* buffer, uint32_t& count);

// True for a folder that names its drive or server: "X:\" (or "X:/") or a UNC path. Any other
// folder would be taken relative to the current directory.
bool IsAbsoluteFolder(std::u16string_view folder);

// The folder the key's default value names, ending in a separator, or empty. A value that is
// not an absolute folder counts as absent.
CodecPath ReadCodecFolder(const char16_t* keyPath);

// The common codecs folder made from a Windows directory query's result and buffer: the first
// three units of the directory and the fixed folder, or empty when the query failed (0) or the
// directory did not fit (a result of the capacity or more).
CodecPath CommonCodecsFolderFrom(uint32_t queryResult, const char16_t* buffer, uint32_t capacity);

// What the system tells of the common files: the Windows directory query's result and buffer,
// and whether the process runs under WOW64 (32 bits on 64-bit Windows), with the 32-bit programs'
// common files folder the system records then (empty when it cannot be had).
struct CommonFilesFacts {
    uint32_t windowsQueryResult;
    const char16_t* windowsDirectory;
    uint32_t capacity;
    bool wow64;
    std::u16string_view commonFilesX86;
};

// The common codecs folder for those facts. Without WOW64: CommonCodecsFolderFrom. Under WOW64
// the plug-in's own (32-bit) common files hold the codecs: the recorded folder followed by
// "Real\Codecs\" when it names its drive or server, else the Windows drive followed by
// kCommonCodecsFolderX86, else empty.
CodecPath CommonCodecsFolderFor(const CommonFilesFacts& facts);

// The common codecs folder of this process, or empty.
CodecPath CommonCodecsFolder();

struct CodecFolders {
    CodecPath helix;
    CodecPath realNetworks;
    CodecPath common;
};

// Reads the three folders afresh: the RealNetworks folder, then the Helix folder, then the
// common folder.
CodecFolders ReadCodecFolders();

// Where a candidate comes from, in the order they are tried for each name.
enum class CandidateSource { HelixFolder, RealNetworksFolder, CommonFolder, BareName };
constexpr uint32_t kCandidateSourceCount = uint32_t(CandidateSource::BareName) + 1;
constexpr uint32_t kNamesPerLibrary = 2;  // the preferred and the legacy file name

// "Helix DT_Codecs folder", "RealNetworks DT_Codecs folder", "common codecs folder", "bare name".
const char* CandidateSourceName(CandidateSource source);

struct CodecCandidate {
    CodecPath path;
    CandidateSource source;
    bool legacyName;  // the candidate carries the legacy file name
};

// The candidates in the order they are tried: at most one per name and source.
struct CandidateList {
    static constexpr uint32_t kMaxCandidates = kNamesPerLibrary * kCandidateSourceCount;
    CodecCandidate entries[kMaxCandidates];
    uint32_t count = 0;

    const CodecCandidate* begin() const { return entries; }
    const CodecCandidate* end() const { return entries + count; }
    uint32_t size() const { return count; }
    const CodecCandidate& operator[](uint32_t i) const { return entries[i]; }
};

// For each name, preferred first: the Helix folder, the RealNetworks folder, the common folder
// (each only when it is not empty), then the bare name. Equal paths are not merged.
CandidateList BuildCandidateList(const CodecFolders& folders, const char16_t* preferredName,
                                 const char16_t* legacyName);

// Loads one candidate the way the search does: full paths with their own folder for their
// imports, bare names from the application and system folders only.
platform::Module LoadCandidate(const CodecCandidate& candidate);

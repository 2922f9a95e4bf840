// SPDX-License-Identifier: LGPL-2.1-or-later
// probe: where the plug-in looks for a fourcc's codec library, which file it loads and what that
// file exports. It runs the plug-in's own code: the candidate list of the codec library search,
// the file names and export tables of the decoders, and the audio decoder's folder text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codeclib/codec_exports.h"
#include "codeclib/codec_library_search.h"

namespace rmhost {

struct ProbeCandidate {
    std::u16string path;      // as the plug-in tries it
    CandidateSource source = CandidateSource::BareName;
    bool bare = false;        // looked up by the loader itself
    bool exists = false;
    std::u16string foundAt;   // the file that exists (a bare name's resolved location)
};

struct ProbeExport {
    std::string operation;
    std::string foundName;  // empty when missing under every name
    ExportNeed need = ExportNeed::Required;
    bool lacking = false;   // the plug-in needs it and the library does not have it
};

struct ProbeReport {
    uint32_t fourcc = 0;
    int32_t kind = 0;          // 2 video, 3 audio; 0 when no catalogue row serves the fourcc
    std::u16string preferredName, legacyName;
    CodecFolders folders;
    std::u16string applicationFolder, systemFolder;  // where bare names are looked for
    std::vector<ProbeCandidate> candidates;
    int loadedIndex = -1;     // candidate that loads, -1 when none
    std::string loadedPath;   // its full path, from the module's file name, as UTF-8
    std::vector<ProbeExport> exports;
    bool usable = false;      // the plug-in's export rules are met
    std::string audioFolder;  // audio: the folder text handed to the library, in the ANSI code page
};

// kind 2 or 3; 0 takes it from the catalogue row that serves the fourcc.
ProbeReport ProbeFourcc(uint32_t fourcc, int32_t kind = 0);
void PrintProbe(const ProbeReport& report, std::FILE* out);

// The operations the plug-in needs and the library lacks, for a message ("RAOpenCodec2 or
// RAOpenCodec" when neither open operation is there).
std::string MissingOperations(const ProbeReport& report);

}  // namespace rmhost

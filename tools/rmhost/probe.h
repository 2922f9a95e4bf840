// probe: where the plug-in would look for a fourcc's codec library, which file it would load
// and what that file exports. It runs the plug-in's own search code (codeclib), not a copy.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "tools/rmhost/library_names.h"

namespace rmhost {

struct ProbeCandidate {
    std::u16string path;      // as the plug-in tries it
    bool bare = false;        // looked up by the loader itself
    bool exists = false;
    std::u16string foundAt;   // the file that exists (a bare name's resolved location)
    std::string source;       // "Helix DT_Codecs folder", ..., "bare name"
};

struct ProbeExport {
    std::string operation;
    std::string foundName;  // empty when missing under every name
    bool required = true;
};

struct ProbeReport {
    uint32_t fourcc = 0;
    int32_t kind = 0;
    LibraryNames names;
    CodecFolders folders;
    std::u16string applicationFolder, systemFolder;  // where bare names are looked for
    std::vector<ProbeCandidate> candidates;
    int loadedIndex = -1;     // candidate that loads, -1 when none
    std::string loadedPath;   // its full path, from the module's file name
    std::vector<ProbeExport> exports;
    bool usable = false;      // every required entry point is there
    std::string audioFolder;  // audio: the folder text handed to the library
};

// kind 2 or 3; 0 takes it from the fourcc (RV.. video, else audio).
ProbeReport ProbeFourcc(uint32_t fourcc, int32_t kind = 0);
void PrintProbe(const ProbeReport& report, std::FILE* out);

}  // namespace rmhost

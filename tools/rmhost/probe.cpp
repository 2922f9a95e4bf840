#include "tools/rmhost/probe.h"

#include <windows.h>

#include "codeclib/platform.h"
#include "plugin/fourcc.h"
#include "tools/rmhost/text.h"

namespace rmhost {
namespace {

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

bool FileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string WithSeparator(std::u16string folder) {
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder.push_back(u'\\');
    return folder;
}

std::u16string ApplicationFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string exe(reinterpret_cast<const char16_t*>(path), length);
    return exe.substr(0, exe.find_last_of(u"\\/") + 1);
}

std::u16string SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return WithSeparator(std::u16string(reinterpret_cast<const char16_t*>(path), length));
}

int32_t KindOfFourcc(uint32_t fourcc) {
    return (fourcc & 0xFFFF) == (MakeFourcc('R', 'V', 0, 0) & 0xFFFF) ? kKindVideo : kKindAudio;
}

// Where each candidate comes from, in the order the search builds them.
std::vector<std::string> CandidateSources(const CodecFolders& folders) {
    std::vector<std::string> sources;
    for (int name = 0; name < 2; ++name) {
        if (!folders.helix.empty()) sources.push_back("Helix DT_Codecs folder");
        if (!folders.realNetworks.empty()) sources.push_back("RealNetworks DT_Codecs folder");
        if (!folders.common.empty()) sources.push_back("common codecs folder");
        sources.push_back("bare name");
    }
    return sources;
}

}  // namespace

ProbeReport ProbeFourcc(uint32_t fourcc, int32_t kind) {
    ProbeReport report;
    report.fourcc = fourcc;
    report.kind = kind != 0 ? kind : KindOfFourcc(fourcc);
    report.names = CodecLibraryNames(fourcc, report.kind);
    report.folders = ReadCodecFolders();
    report.applicationFolder = ApplicationFolder();
    report.systemFolder = SystemFolder();

    const std::vector<std::u16string> paths =
        BuildCandidateList(report.folders, report.names.preferred.c_str(), report.names.legacy.c_str());
    const std::vector<std::string> sources = CandidateSources(report.folders);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::u16string& path = paths[i];
        ProbeCandidate candidate;
        candidate.path = path;
        candidate.source = i < sources.size() ? sources[i] : std::string("?");
        candidate.bare = IsBareName(path);
        if (candidate.bare) {
            for (const std::u16string& folder : {report.applicationFolder, report.systemFolder}) {
                if (!folder.empty() && FileExists(folder + path)) {
                    candidate.exists = true;
                    candidate.foundAt = folder + path;
                    break;
                }
            }
        } else {
            candidate.exists = FileExists(path);
            if (candidate.exists) candidate.foundAt = path;
        }
        report.candidates.push_back(candidate);
    }

    // Load as the plug-in would: the first candidate the loader accepts, the rest untried.
    for (size_t i = 0; i < report.candidates.size(); ++i) {
        platform::Module module = LoadCandidate(report.candidates[i].path);
        if (module == nullptr) continue;
        report.loadedIndex = int(i);
        char name[MAX_PATH + 1] = {};
        const uint32_t length = platform::ModuleFileNameNarrow(module, name, MAX_PATH);
        report.loadedPath.assign(name, length < MAX_PATH ? length : MAX_PATH);
        bool haveOpen = false;
        report.usable = true;
        for (const ExportChoice& choice : CodecExports(report.kind)) {
            ProbeExport found;
            found.operation = choice.operation;
            found.required = choice.required;
            for (const std::string& exportName : choice.names) {
                if (platform::FindExport(module, exportName.c_str()) != nullptr) {
                    found.foundName = exportName;
                    break;
                }
            }
            if (choice.required && found.foundName.empty()) report.usable = false;
            if ((choice.operation == "RAOpenCodec" || choice.operation == "RAOpenCodec2") && !found.foundName.empty()) {
                haveOpen = true;
            }
            report.exports.push_back(found);
        }
        if (report.kind == kKindAudio) {
            if (!haveOpen) report.usable = false;
            const size_t slash = report.loadedPath.find_last_of('\\');
            report.audioFolder = slash == std::string::npos ? std::string() : report.loadedPath.substr(0, slash + 1);
        }
        platform::UnloadModule(module);
        break;
    }
    return report;
}

void PrintProbe(const ProbeReport& r, std::FILE* out) {
    std::fprintf(out, "%s (%s): codec library %s, legacy name %s\n", FourccName(r.fourcc).c_str(),
                 r.kind == kKindVideo ? "video" : "audio", Utf8(r.names.preferred).c_str(), Utf8(r.names.legacy).c_str());
    std::fprintf(out, "  folders: Helix DT_Codecs = %s; RealNetworks DT_Codecs = %s; common = %s\n",
                 r.folders.helix.empty() ? "(not set)" : Utf8(r.folders.helix).c_str(),
                 r.folders.realNetworks.empty() ? "(not set)" : Utf8(r.folders.realNetworks).c_str(),
                 r.folders.common.empty() ? "(unavailable)" : Utf8(r.folders.common).c_str());
    std::fprintf(out, "  candidates in search order:\n");
    for (size_t i = 0; i < r.candidates.size(); ++i) {
        const ProbeCandidate& c = r.candidates[i];
        std::string state = c.exists ? "exists" : "missing";
        if (c.bare) state = c.exists ? "found at " + Utf8(c.foundAt) : "not in the application or system folder";
        const char* mark = int(i) == r.loadedIndex ? "  <- loads" : "";
        std::fprintf(out, "    %zu. %-60s [%s] %s%s\n", i + 1, Utf8(c.path).c_str(),
                     c.source.c_str(), state.c_str(), mark);
    }
    if (r.loadedIndex < 0) {
        std::fprintf(out,
                     "  nothing loads: the plug-in cannot open %s streams.\n"
                     "  Put %s (or %s) into the folder named by one of the DT_Codecs registry values, into %s,\n"
                     "  or beside the host's executable (bare names are looked for in the application folder %s\n"
                     "  and the system folder %s only).\n",
                     FourccName(r.fourcc).c_str(), Utf8(r.names.preferred).c_str(), Utf8(r.names.legacy).c_str(),
                     r.folders.common.empty() ? "Program Files\\Common Files\\Real\\Codecs\\"
                                              : Utf8(r.folders.common).c_str(),
                     Utf8(r.applicationFolder).c_str(), Utf8(r.systemFolder).c_str());
        return;
    }
    std::fprintf(out, "  loads: %s\n", r.loadedPath.c_str());
    std::fprintf(out, "  entry points:\n");
    for (const ProbeExport& e : r.exports) {
        std::fprintf(out, "    %-20s %s\n", e.operation.c_str(),
                     !e.foundName.empty() ? e.foundName.c_str() : e.required ? "MISSING (required)" : "not exported");
    }
    if (r.kind == kKindAudio) {
        std::fprintf(out, "  folder text handed to the library: \"%s\" (access path \"DT_Codecs=%s\")\n",
                     r.audioFolder.c_str(), r.audioFolder.c_str());
    }
    if (!r.usable) {
        std::fprintf(out, "  this library lacks required entry points: the plug-in takes it and then fails the stream\n");
    } else {
        std::fprintf(out, "  the plug-in would use this library\n");
    }
}

}  // namespace rmhost

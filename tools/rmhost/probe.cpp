// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/probe.h"

#include <windows.h>

#include "audio/audio_codec_exports.h"
#include "audio/audio_codec_folder.h"
#include "audio/audio_library_names.h"
#include "common/enum_text.h"
#include "codeclib/platform.h"
#include "platform/win32_text.h"
#include "plugin/catalogue.h"
#include "common/fourcc.h"
#include "tools/rmhost/text.h"
#include "video/video_codec_exports.h"
#include "video/video_library_names.h"

namespace rmhost {
namespace {

// Works out which codec library the plug-in would load for a fourcc, and prints the finding.
// ProbeFourcc settles the kind, names and folders, describes each candidate path, then loads the
// first one the loader accepts and inspects its exports. Everything is gathered in a ProbeReport,
// which PrintProbe and MissingOperations only read. The order matters, since each step uses fields
// filled by the ones before it.
bool FileExists(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// An empty folder stays empty: a lone separator would turn it into the root of the current drive.
std::u16string WithSeparator(std::u16string folder) {
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder.push_back(u'\\');
    return folder;
}

std::u16string ApplicationFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::u16string exe = FromWide(path, length);
    // Keeps the trailing separator, so that a file name can be appended directly:
    // C:\tools\rmhost.exe gives C:\tools\. Without a separator npos + 1 wraps to 0 and the result
    // is empty.
    return exe.substr(0, exe.find_last_of(u"\\/") + 1);
}

std::u16string SystemFolder() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    // For a buffer that is too small the call returns the size it needs, not a length written, so
    // such a value must not be used to read the buffer. Describe skips an empty folder.
    if (length == 0 || length >= MAX_PATH) return {};
    return WithSeparator(FromWide(path, length));
}

// 0 stands for a fourcc without a catalogue row; ProbeFourcc stops on it.
int32_t CatalogueKind(uint32_t fourcc) {
    const DecoderInfo* row = FindCatalogueRow(fourcc);
    return row != nullptr ? row->kind : 0;
}

struct ExportTable {
    const CodecExport* table;
    size_t count;
};

// Any kind other than video gets the audio table, so callers must have ruled out 0 first.
ExportTable ExportsOf(int32_t kind) {
    if (kind == kKindVideo) return {kVideoCodecExports, kVideoExportCount};
    return {kAudioCodecExports, kAudioExportCount};
}

void TakeLibraryNames(ProbeReport& report) {
    if (report.kind == kKindVideo) {
        const VideoLibraryNames names = VideoLibraryNamesFor(report.fourcc);
        report.preferredName = names.preferred;
        report.legacyName = names.legacy;
    } else {
        const AudioLibraryNames names = AudioLibraryNamesFor(report.fourcc);
        report.preferredName = names.preferred;
        report.legacyName = names.legacy;
    }
}

// Tells where a candidate is on disk without loading it. A candidate with a folder is checked as
// it stands; a bare name is looked up in the two folders of the report, which must therefore be
// filled before this is called.
ProbeCandidate Describe(const CodecCandidate& candidate, const ProbeReport& report) {
    ProbeCandidate described;
    described.path = std::u16string(candidate.path.view());
    described.source = candidate.source;
    described.bare = candidate.source == CandidateSource::BareName;
    if (!described.bare) {
        described.exists = FileExists(described.path);
        if (described.exists) described.foundAt = described.path;
        return described;
    }
    // The application folder comes first and the first hit ends the search, so a library present
    // in both is reported from there.
    for (const std::u16string& folder : {report.applicationFolder, report.systemFolder}) {
        if (!folder.empty() && FileExists(folder + described.path)) {
            described.exists = true;
            described.foundAt = folder + described.path;
            break;
        }
    }
    return described;
}

void InspectLibrary(platform::Module module, ProbeReport& report) {
    wchar_t name[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(reinterpret_cast<HMODULE>(module), name, MAX_PATH);
    // A path that does not fit returns MAX_PATH and is shown cut short.
    report.loadedPath = Utf8(FromWide(name, length < MAX_PATH ? length : MAX_PATH));

    const ExportTable exports = ExportsOf(report.kind);
    // One entry for each row of the table, under the same index; the loop below pairs them by it.
    std::vector<ResolvedExport> resolved(exports.count);
    ResolveExports(module, exports.table, exports.count, resolved.data());
    report.usable = ExportsComplete(exports.table, exports.count, resolved.data());
    for (size_t i = 0; i < exports.count; ++i) {
        ProbeExport found;
        found.operation = exports.table[i].operation;
        found.need = exports.table[i].need;
        // Otherwise foundName stays empty, which PrintProbe takes as the sign to print what the
        // missing export means.
        if (resolved[i].name != nullptr) found.foundName = resolved[i].name;
        // Judged over the whole table, not this row alone: one open operation may be absent
        // without being lacking when the other is there.
        found.lacking = ExportLacking(exports.table, exports.count, resolved.data(), i);
        report.exports.push_back(found);
    }
    if (report.kind == kKindAudio) {
        char folder[kCodecFolderCapacity];
        CodecFolderOf(module, folder);
        report.audioFolder = folder;
    }
}

// What a missing export means, by its need.
const char* const kMissingExportTexts[] = {"MISSING (required)", "not exported",
                                           "not exported (one open operation is required)"};
// PrintProbe hands this array to EnumText together with the need, so a reordered enumeration would
// pair needs with the wrong texts; this stops the build instead.
static_assert(size_t(ExportNeed::Required) == 0 && size_t(ExportNeed::Optional) == 1 &&
                  size_t(ExportNeed::OneOfOpen) == 2,
              "the texts in enumerator order");

}  // namespace

// Fills the report for one fourcc. A kind other than 0 is taken as given, even if the catalogue
// says otherwise; 0 asks the catalogue. If that has no row either, the report comes back with kind
// 0 and no candidates, and PrintProbe says so.
ProbeReport ProbeFourcc(uint32_t fourcc, int32_t kind) {
    ProbeReport report;
    report.fourcc = fourcc;
    report.kind = kind != 0 ? kind : CatalogueKind(fourcc);
    if (report.kind == 0) return report;
    TakeLibraryNames(report);
    report.folders = ReadCodecFolders();
    report.applicationFolder = ApplicationFolder();
    report.systemFolder = SystemFolder();

    const CandidateList candidates =
        BuildCandidateList(report.folders, report.preferredName.c_str(), report.legacyName.c_str());
    // Kept in the order of the list, so an index into one is an index into the other; loadedIndex
    // depends on this.
    for (const CodecCandidate& candidate : candidates) report.candidates.push_back(Describe(candidate, report));

    // Load as the plug-in would: the first candidate the loader accepts, the rest untried.
    for (uint32_t i = 0; i < candidates.size(); ++i) {
        platform::Module module = LoadCandidate(candidates[i]);
        // A file that exists can still be refused by the loader, so the first candidate marked as
        // existing need not be the one that loads.
        if (module == nullptr) continue;
        report.loadedIndex = int(i);
        // Must come before the unload: the exports are resolved from the loaded module, and the
        // report keeps only names and flags, no addresses.
        InspectLibrary(module, report);
        platform::UnloadModule(module);
        break;
    }
    return report;
}

// With A and B lacking, and the open operations C and D both absent, the result is "A, B, C or D".
// It is empty when nothing is lacking.
std::string MissingOperations(const ProbeReport& report) {
    // The lacking operations in table order, the open operations (lacking only all together)
    // named as one alternative at the end.
    std::string missing;
    std::string openOperations;
    for (const ProbeExport& e : report.exports) {
        if (!e.lacking) continue;
        std::string& list = e.need == ExportNeed::OneOfOpen ? openOperations : missing;
        // The separator depends on the list being added to, so the first entry of either list gets
        // none.
        list += (list.empty() ? "" : e.need == ExportNeed::OneOfOpen ? " or " : ", ") + e.operation;
    }
    if (!openOperations.empty()) missing += (missing.empty() ? "" : ", ") + openOperations;
    return missing;
}

// Prints as far as the probe got: a fourcc without a kind ends after one line, and one for which
// nothing loads ends with advice on where to put the library. Only a loaded library has its entry
// points and the verdict shown.
void PrintProbe(const ProbeReport& r, std::FILE* out) {
    if (r.kind == 0) {
        std::fprintf(out, "%s: no decoder in the plug-in's catalogue serves this fourcc\n", FourccName(r.fourcc).c_str());
        return;
    }
    std::fprintf(out, "%s (%s): codec library %s, legacy name %s\n", FourccName(r.fourcc).c_str(),
                 r.kind == kKindVideo ? "video" : "audio", Utf8(r.preferredName).c_str(), Utf8(r.legacyName).c_str());
    // The caller chooses the text for an empty folder: a remark in the folder line, but the
    // constant's path in the advice, where the user needs a place to copy to.
    const auto folderText = [](const CodecPath& folder, const char* none) {
        return folder.empty() ? std::string(none) : Utf8(std::u16string(folder.view()));
    };
    std::fprintf(out, "  folders: Helix DT_Codecs = %s; RealNetworks DT_Codecs = %s; common = %s\n",
                 folderText(r.folders.helix, "(not set)").c_str(), folderText(r.folders.realNetworks, "(not set)").c_str(),
                 folderText(r.folders.common, "(unavailable)").c_str());
    std::fprintf(out, "  candidates in search order:\n");
    for (size_t i = 0; i < r.candidates.size(); ++i) {
        const ProbeCandidate& c = r.candidates[i];
        std::string state = c.exists ? "exists" : "missing";
        if (c.bare) state = c.exists ? "found at " + Utf8(c.foundAt) : "not in the application or system folder";
        const char* mark = int(i) == r.loadedIndex ? "  <- loads" : "";
        std::fprintf(out, "    %zu. %-60s [%s] %s%s\n", i + 1, Utf8(c.path).c_str(), CandidateSourceName(c.source),
                     state.c_str(), mark);
    }
    if (r.loadedIndex < 0) {
        std::fprintf(out,
                     "  nothing loads: the plug-in cannot open %s streams.\n"
                     "  Put %s (or %s) into the folder named by one of the DT_Codecs registry values, into %s,\n"
                     "  or beside the host's executable (bare names are looked for in the application folder %s\n"
                     "  and the system folder %s only).\n",
                     FourccName(r.fourcc).c_str(), Utf8(r.preferredName).c_str(), Utf8(r.legacyName).c_str(),
                     folderText(r.folders.common, Utf8(kCommonCodecsFolder).c_str()).c_str(),
                     Utf8(r.applicationFolder).c_str(), Utf8(r.systemFolder).c_str());
        return;
    }
    std::fprintf(out, "  loads: %s\n", r.loadedPath.c_str());
    std::fprintf(out, "  entry points:\n");
    for (const ProbeExport& e : r.exports) {
        std::fprintf(out, "    %-20s %s\n", e.operation.c_str(), !e.foundName.empty() ? e.foundName.c_str() : EnumText(e.need, kMissingExportTexts));
    }
    if (r.kind == kKindAudio) {
        // The bytes the library receives are in the ANSI code page; shown here as UTF-8.
        const std::string folder = Utf8FromAnsi(r.audioFolder);
        std::fprintf(out, "  folder text handed to the library: \"%s\" (access path \"%s%s\")\n", folder.c_str(),
                     kAccessPathPrefix, folder.c_str());
    }
    // A complete library further down the list does not help, since the search ended at the first
    // one that loaded.
    if (!r.usable) {
        std::fprintf(out, "  this library lacks entry points the plug-in needs (%s): the plug-in takes it and then fails the stream\n",
                     MissingOperations(r).c_str());
    } else {
        std::fprintf(out, "  the plug-in would use this library\n");
    }
}

}  // namespace rmhost

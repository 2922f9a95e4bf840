#include "codeclib/codec_exports.h"

void ResolveExports(platform::Module module, const CodecExport* table, size_t count, ResolvedExport* resolved) {
    for (size_t i = 0; i < count; ++i) {
        resolved[i].address = platform::FindExport(module, table[i].firstName);
        resolved[i].name = resolved[i].address != nullptr ? table[i].firstName : nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        if (resolved[i].address != nullptr || table[i].secondName == nullptr) continue;
        resolved[i].address = platform::FindExport(module, table[i].secondName);
        if (resolved[i].address != nullptr) resolved[i].name = table[i].secondName;
    }
}

bool ExportsComplete(const CodecExport* table, size_t count, const ResolvedExport* resolved) {
    bool anyOpenListed = false;
    bool anyOpenFound = false;
    for (size_t i = 0; i < count; ++i) {
        const bool found = resolved[i].address != nullptr;
        if (table[i].need == ExportNeed::Required && !found) return false;
        if (table[i].need == ExportNeed::OneOfOpen) {
            anyOpenListed = true;
            anyOpenFound = anyOpenFound || found;
        }
    }
    return !anyOpenListed || anyOpenFound;
}

// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codeclib/codec_exports.h"

// The caller provides room for count results; each lands at its table row's index, which
// ExportLacking and the bindings rely on.
void ResolveExports(platform::Module module, const CodecExport* table, size_t count, ResolvedExport* resolved) {
    for (size_t i = 0; i < count; ++i) {
        resolved[i].address = platform::FindExport(module, table[i].firstName);
        resolved[i].name = resolved[i].address != nullptr ? table[i].firstName : nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        // A first name that was found is kept, so the second name never replaces it.
        if (resolved[i].address != nullptr || table[i].secondName == nullptr) continue;
        resolved[i].address = platform::FindExport(module, table[i].secondName);
        if (resolved[i].address != nullptr) resolved[i].name = table[i].secondName;
    }
}

bool ExportLacking(const CodecExport* table, size_t count, const ResolvedExport* resolved, size_t row) {
    if (resolved[row].address != nullptr) return false;
    if (table[row].need != ExportNeed::OneOfOpen) return table[row].need == ExportNeed::Required;
    // Reached only when this open export is missing: another row of the same kind that was found
    // makes up for it, so one of two suffices.
    for (size_t i = 0; i < count; ++i) {
        if (table[i].need == ExportNeed::OneOfOpen && resolved[i].address != nullptr) return false;
    }
    return true;
}

bool ExportsComplete(const CodecExport* table, size_t count, const ResolvedExport* resolved) {
    for (size_t row = 0; row < count; ++row) {
        if (ExportLacking(table, count, resolved, row)) return false;
    }
    return true;
}

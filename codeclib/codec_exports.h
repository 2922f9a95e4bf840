// A codec library's entry points as one table per codec family: the operation, the export
// names it is looked up under and what the plug-in requires of it. The decoders resolve their
// entry points from these tables and `rmhost probe` reports from the same ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codeclib/platform.h"

enum class ExportNeed {
    Required,  // a library without it is refused
    Optional,  // called when present
    OneOfOpen, // at least one export of this kind must be present
};

struct CodecExport {
    const char* operation;   // e.g. "Transform", "RADecode"
    const char* firstName;   // looked up first
    const char* secondName;  // looked up when the first name is missing; null when there is none
    ExportNeed need;
};

struct ResolvedExport {
    void* address;     // null when missing under every name
    const char* name;  // the export name it was found under, or null
};

// Looks up every operation of the table: all first names in table order, then the second name
// of each operation still missing, so a library may serve some operations under one family of
// names and others under the other.
void ResolveExports(platform::Module module, const CodecExport* table, size_t count, ResolvedExport* resolved);

// True when every required operation and at least one "one of" operation (if the table has
// any) were found.
bool ExportsComplete(const CodecExport* table, size_t count, const ResolvedExport* resolved);

// SPDX-License-Identifier: LGPL-2.1-or-later
// A codec library's entry points as one table per codec family: the operation, the export
// names it is looked up under and what the plug-in requires of it. The decoders resolve their
// entry points from these tables and `rmhost probe` reports from the same ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// True when the plug-in lacks the operation of the given row: a required one that is missing,
// or a "one of" operation when none of its kind was found.
bool ExportLacking(const CodecExport* table, size_t count, const ResolvedExport* resolved, size_t row);

// True when no operation is lacking: every required one and at least one "one of" operation
// (if the table has any) were found.
bool ExportsComplete(const CodecExport* table, size_t count, const ResolvedExport* resolved);

// A decoder's entry points are the function pointers of a struct, each typed by its stdcall
// prototype where it is declared. A binding ties one of them to the table row it is resolved
// from; the cast to the declared type happens here only.
template <typename Entries>
struct EntryPointBinding {
    size_t row;
    void (*bind)(Entries& entries, void* address);
};

template <typename Member>
struct EntryPointMember;
template <typename Entries, typename Pointer>
struct EntryPointMember<Pointer Entries::*> {
    using Owner = Entries;
    using Type = Pointer;
};

template <auto Member>
void BindEntryPoint(typename EntryPointMember<decltype(Member)>::Owner& entries, void* address) {
    using Pointer = typename EntryPointMember<decltype(Member)>::Type;
    static_assert(std::is_function<std::remove_pointer_t<Pointer>>::value, "an entry point is a function pointer");
    entries.*Member = reinterpret_cast<Pointer>(address);
}

template <auto Member>
constexpr EntryPointBinding<typename EntryPointMember<decltype(Member)>::Owner> BindRow(size_t row) {
    return {row, &BindEntryPoint<Member>};
}

// Resolves the table in the library and fills every bound entry point (null when missing).
// True when the library has what the table requires.
template <typename Entries, size_t Count, size_t Bound>
bool ResolveCodecEntryPoints(platform::Module module, const CodecExport (&table)[Count],
                             const EntryPointBinding<Entries> (&bindings)[Bound], Entries& entries) {
    static_assert(Bound <= Count, "at most one pointer per operation");
    ResolvedExport resolved[Count];
    ResolveExports(module, table, Count, resolved);
    for (const EntryPointBinding<Entries>& binding : bindings) binding.bind(entries, resolved[binding.row].address);
    return ExportsComplete(table, Count, resolved);
}

// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/stale_parts.h"

#include <cwctype>
#include <string>

#include "platform/win32_handles.h"

namespace rmhost {
namespace {

// Finds files beside an output that are named after it, a process id and `.part`, and deletes
// those whose process has ended. RemoveStaleParts lists candidates with a wildcard, PartOwner
// checks the exact pattern and extracts the id, and ProcessRunning decides whether the file may
// go.
constexpr wchar_t kPartSuffix[] = L".part";
constexpr size_t kPartSuffixLength = sizeof kPartSuffix / sizeof kPartSuffix[0] - 1;

bool SameNameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) == CSTR_EQUAL;
}

// The process id in "<name>.<id>.part", or 0 when the name is not one of target's.
DWORD PartOwner(const std::wstring& found, const std::wstring& name) {
    // At least one digit must fit between name and suffix: for "a.rm" the limit is 4 + 1 + 5 = 10,
    // so "a.rm.7.part" with 11 characters is the shortest accepted. The indexing below relies on
    // this.
    if (found.size() <= name.size() + 1 + kPartSuffixLength) return 0;
    if (!SameNameIgnoringCase(found.substr(0, name.size()), name) || found[name.size()] != L'.') return 0;
    if (!SameNameIgnoringCase(found.substr(found.size() - kPartSuffixLength), kPartSuffix)) return 0;
    const std::wstring digits = found.substr(name.size() + 1, found.size() - name.size() - 1 - kPartSuffixLength);
    if (digits.empty() || digits.size() > 10) return 0;
    unsigned long long id = 0;
    for (wchar_t c : digits) {
        if (!std::iswdigit(c)) return 0;
        id = id * 10 + unsigned(c - L'0');
    }
    // Ten digits can still exceed a DWORD: 4294967295 is kept, 4294967296 gives 0.
    return id > 0xFFFFFFFFull ? 0 : DWORD(id);
}

}  // namespace

bool ProcessRunning(DWORD id) {
    const win32::UniqueKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id));
    if (!process) return GetLastError() != ERROR_INVALID_PARAMETER;  // no such process
    // An ended process can still be opened while someone holds a handle to it, so its state is
    // asked too. The zero timeout makes this a query without waiting.
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

unsigned RemoveStaleParts(const std::filesystem::path& target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    const std::wstring name = target.filename().wstring();
    WIN32_FIND_DATAW found{};
    // The wildcard also matches names such as "a.rm.old.part", hence the check of each hit by
    // PartOwner.
    const win32::UniqueFind search(FindFirstFileW((folder / (name + L".*" + kPartSuffix)).c_str(), &found));
    if (!search) return 0;
    unsigned removed = 0;
    do {
        const DWORD owner = PartOwner(found.cFileName, name);
        // This run's own temporary file is left alone. `continue` goes to the loop condition, so
        // the search still advances.
        if (owner == 0 || owner == GetCurrentProcessId() || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (!ProcessRunning(owner) && DeleteFileW((folder / found.cFileName).c_str())) ++removed;
    } while (FindNextFileW(search.get(), &found));
    return removed;
}

}  // namespace rmhost

// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/file_identity.h"

#include <string>

#include "platform/win32_handles.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/system_text.h"

namespace rmhost {

// FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder, which SameFile needs for
// parent folders. OPEN_EXISTING keeps the query from creating anything. A path that cannot be
// opened or queried gives nullopt.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
    // No access asked: the identity of a file another program holds open can still be read.
    win32::UniqueFile file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    return FileIdentity{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

FileIdentity CheckInputFile(const std::filesystem::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw HostError("cannot open " + path.u8string() + ": " + SystemText(GetLastError()));
    }
    // Folders are turned away here because IdentityOf opens them just as readily as files.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw HostError("cannot open " + path.u8string() + ": it is a folder, not a file");
    }
    const std::optional<FileIdentity> identity = IdentityOf(path);
    if (!identity) throw HostError("cannot open " + path.u8string() + ": " + SystemText(GetLastError()));
    return *identity;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::optional<FileIdentity> first = IdentityOf(a), second = IdentityOf(b);
    // If only one of the two has an identity they count as different. The comparison by name below
    // is for two paths that both have none, such as outputs not created yet.
    if (first || second) return first && second && *first == *second;
    // Made absolute first, so that a bare name like "a.wav" has a parent folder to compare.
    const std::filesystem::path fullA = std::filesystem::absolute(a), fullB = std::filesystem::absolute(b);
    const std::wstring nameA = fullA.filename().wstring(), nameB = fullB.filename().wstring();
    // TRUE ignores case, so "Out.wav" and "out.WAV" match. The ordinal comparison does not depend
    // on the user's locale.
    if (CompareStringOrdinal(nameA.c_str(), int(nameA.size()), nameB.c_str(), int(nameB.size()), TRUE) != CSTR_EQUAL) {
        return false;
    }
    // Folders are compared by identity, so two spellings of one folder still match. If either
    // cannot be opened, the answer is false.
    const std::optional<FileIdentity> folderA = IdentityOf(fullA.parent_path()), folderB = IdentityOf(fullB.parent_path());
    return folderA && folderB && *folderA == *folderB;
}

void RefuseOverwritingInput(const FileIdentity& input, const std::filesystem::path& inputName,
                            const std::filesystem::path& output, const char* option) {
    // An output that does not exist yet has no identity and passes. Comparing identities and not
    // names also catches the input reached through a hard link or another spelling of its path.
    const std::optional<FileIdentity> identity = IdentityOf(output);
    if (identity && *identity == input) {
        throw HostError(std::string(option) + " " + output.u8string() + " is the input file " + inputName.u8string() +
                        "; it would be overwritten, so nothing was written");
    }
}

}  // namespace rmhost

// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/spooled_input.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/rmhost/host_error.h"
#include "tools/rmhost/system_text.h"
#include "platform/win32_handles.h"

namespace rmhost {
namespace {

// Copies standard input to its end into a temporary file and hands back a byte source that can
// read it at any offset. SpoolStandardInput checks the handle, has CreateSpoolFile make the file,
// fills it block by block and moves handle and byte count into SpoolSource. The file then lives as
// long as that object, because closing the handle deletes it. Reads share the handle's one file
// position, so calls to ReadAt must not overlap.
constexpr DWORD kCopyBytes = 1u << 20;

// The spooled bytes, read through the one handle that keeps the temporary file alive.
class SpoolSource final : public rm::ByteSource {
public:
    SpoolSource(win32::UniqueFile file, uint64_t size) : file_(std::move(file)), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override {
        LARGE_INTEGER to;
        to.QuadPart = LONGLONG(offset);
        // An offset at or past the end reads nothing. The position is set on each call, as the
        // spooling leaves it at the end of the file.
        if (offset >= size_ || !SetFilePointerEx(file_.get(), to, nullptr, FILE_BEGIN)) return 0;
        size_t got = 0;
        while (got < count) {
            DWORD read = 0;
            // The cap keeps the request within a DWORD: 2.5 MiB is read as 1, 1 and 0.5 MiB. A
            // short result means the end of the file or a failed read.
            const DWORD ask = DWORD(std::min<size_t>(count - got, kCopyBytes));
            if (!ReadFile(file_.get(), static_cast<uint8_t*>(buffer) + got, ask, &read, nullptr) || read == 0) break;
            got += read;
        }
        return got;
    }

private:
    win32::UniqueFile file_;
    uint64_t size_;
};

win32::UniqueFile CreateSpoolFile() {
    wchar_t folder[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // Given 0 as its number, GetTempFileNameW picks a free name and creates the empty file to
    // reserve it. The open below therefore has to accept an existing file, and a failed open has
    // to delete it.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"rmh", 0, name) == 0) {
        throw HostError("cannot spool standard input to the temporary folder: " + SystemText(GetLastError()));
    }
    // Removed by the system when the last handle closes: no run, killed or not, leaves it behind.
    win32::UniqueFile file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!file) {
        // Taken before DeleteFileW, which can overwrite the thread's last error.
        const DWORD error = GetLastError();
        DeleteFileW(name);
        throw HostError("cannot spool standard input to the temporary folder: " + SystemText(error));
    }
    return file;
}

}  // namespace

bool IsStandardInput(const std::filesystem::path& path) { return path == L"-"; }

std::unique_ptr<rm::ByteSource> SpoolStandardInput() {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // The handle is null when the process was started without standard input, and invalid when the
    // query itself failed.
    if (in == nullptr || in == INVALID_HANDLE_VALUE) throw HostError("cannot read standard input: there is none");
    // A console would be read until its user typed the end: a file or a pipe is what is meant.
    if (GetFileType(in) == FILE_TYPE_CHAR) {
        throw HostError("standard input is a console: give it a file (< FILE.rm) or a pipe");
    }
    win32::UniqueFile file = CreateSpoolFile();
    std::vector<uint8_t> buffer(kCopyBytes);
    uint64_t size = 0;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(in, buffer.data(), kCopyBytes, &read, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) break;  // the writer closed its end
            throw HostError("cannot read standard input: " + SystemText(error));
        }
        // A successful read of no bytes is how a redirected file ends; a pipe usually ends with
        // the error above.
        if (read == 0) break;
        DWORD written = 0;
        if (!WriteFile(file.get(), buffer.data(), read, &written, nullptr) || written != read) {
            throw HostError("cannot spool standard input to the temporary folder after " + std::to_string(size) +
                            " bytes: " + SystemText(GetLastError()));
        }
        size += read;
    }
    return std::make_unique<SpoolSource>(std::move(file), size);
}

}  // namespace rmhost

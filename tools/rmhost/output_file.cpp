// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/output_file.h"

#include <cstring>
#include <string>

#include "tools/rmhost/host_error.h"
#include "tools/rmhost/interrupt_cleanup.h"
#include "tools/rmhost/stale_parts.h"
#include "tools/rmhost/system_text.h"

namespace rmhost {
namespace {

// Gathers output in a buffer and sends it to a temporary file that Commit renames over the target,
// or to standard output. Write fills pending_, Flush empties it through handle_, and a failed
// system call ends in Fail, which throws. Unless Commit has finished, the destructor deletes the
// temporary file and the target keeps its old content.
constexpr size_t kPendingBytes = 1u << 16;
// kFileSystemLimitation, which not every SDK's headers name.
constexpr DWORD kFileSystemLimitation = 665;

}  // namespace

bool IsStandardOutput(const std::filesystem::path& path) { return path == L"-"; }

OutputFile::OutputFile(const std::filesystem::path& target) : target_(target) {
    pending_.reserve(kPendingBytes);
    if (IsStandardOutput(target)) {
        toStandardOutput_ = true;
        handle_ = GetStdHandle(STD_OUTPUT_HANDLE);
        if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) Fail(GetLastError());
        return;
    }
    // Beside the target, so the final rename stays on its volume.
    RemoveStaleParts(target);
    temporary_ = target;
    // The suffix is appended to the whole name: out.yuv written by process 1234 becomes
    // out.yuv.1234.part. The process id keeps two runs with one target apart.
    temporary_ += L"." + std::to_wstring(GetCurrentProcessId()) + L".part";
    // Shared for deletion only: an interruption removes it while it is still open.
    file_.reset(CreateFileW(temporary_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) Fail(GetLastError());
    // Commit relies on this entry: MoveIntoPlace refuses a file that is not listed.
    RemoveOnInterrupt(temporary_.wstring());
    handle_ = file_.get();
}

OutputFile::~OutputFile() {
    if (toStandardOutput_) {
        // A destructor is noexcept, so a HostError leaving it would end the process.
        try {
            Flush();
        } catch (const HostError&) {
            // The reader went away; nothing more can be said there.
        }
        return;
    }
    if (committed_) return;
    // Closed first, because a deleted file keeps its name until its last handle closes. It is
    // unlisted last, so an interruption before that still finds it.
    file_.reset();
    DeleteFileW(temporary_.c_str());
    KeepOnInterrupt(temporary_.wstring());
}

void OutputFile::Fail(DWORD error) const {
    std::string text = "cannot write " + (toStandardOutput_ ? std::string("standard output") : target_.u8string());
    if (written_ > 0) text += " after " + std::to_string(written_) + " bytes";
    text += ": " + SystemText(error);
    // A file-size limit comes back as one of these (Wine gives a general failure for it).
    if (written_ > 0 && (error == ERROR_GEN_FAILURE || error == ERROR_FILE_TOO_LARGE ||
                         error == kFileSystemLimitation || error == ERROR_DISK_FULL)) {
        text += "; the volume is full or limits the size of a file";
    }
    throw HostError(text);
}

void OutputFile::Flush() {
    const uint8_t* at = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        DWORD written = 0;
        // Success with no bytes taken counts as a failure too, or the loop would never end.
        if (!WriteFile(handle_, at, DWORD(left), &written, nullptr) || written == 0) {
            // Emptied before the throw so that the destructor's Flush does not send the same bytes
            // again.
            pending_.clear();
            Fail(GetLastError());
        }
        at += written;
        left -= written;
        written_ += written;
    }
    pending_.clear();
}

void OutputFile::Write(const void* data, size_t size) {
    // Earlier bytes go out first, which keeps the order. With 60000 pending, 10000 more would pass
    // 65536, so the 60000 are written and the 10000 then wait.
    if (pending_.size() + size > kPendingBytes) Flush();
    if (size > kPendingBytes) {
        pending_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        Flush();
        return;
    }
    pending_.insert(pending_.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    // Empties pending_ for the patch below and makes the position read next the true end of the
    // output.
    Flush();
    LARGE_INTEGER to, end;
    to.QuadPart = LONGLONG(offset);
    // A move by zero from the current position changes nothing and reports where the file stands;
    // the last seek returns there so that later writes append.
    if (!SetFilePointerEx(handle_, LARGE_INTEGER{}, &end, FILE_CURRENT) || !SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) {
        Fail(GetLastError());
    }
    pending_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    Flush();
    if (!SetFilePointerEx(handle_, end, nullptr, FILE_BEGIN)) Fail(GetLastError());
}

void OutputFile::Commit() {
    Flush();
    if (toStandardOutput_) return;
    // The data must reach the disk before the rename, or a crash could leave the target replaced
    // by an incomplete file.
    if (!FlushFileBuffers(handle_)) Fail(GetLastError());
    file_.reset();
    // On failure committed_ stays false and the destructor deletes the temporary file.
    if (!MoveIntoPlace(temporary_.wstring(), target_.wstring())) Fail(GetLastError());
    committed_ = true;
}

}  // namespace rmhost

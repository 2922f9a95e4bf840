// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/output_file.h"

#include <cstring>
#include <string>

#include "tools/rmhost/host_error.h"
#include "tools/rmhost/system_text.h"

namespace rmhost {
namespace {

constexpr size_t kPendingBytes = 1u << 16;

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
    temporary_ = target;
    temporary_ += L"." + std::to_wstring(GetCurrentProcessId()) + L".part";
    file_.reset(CreateFileW(temporary_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) Fail(GetLastError());
    handle_ = file_.get();
}

OutputFile::~OutputFile() {
    if (toStandardOutput_) {
        try {
            Flush();
        } catch (const HostError&) {
            // The reader went away; nothing more can be said there.
        }
        return;
    }
    if (committed_) return;
    file_.reset();
    DeleteFileW(temporary_.c_str());
}

void OutputFile::Fail(DWORD error) const {
    throw HostError("cannot write " + (toStandardOutput_ ? std::string("standard output") : target_.u8string()) + ": " +
                    SystemText(error));
}

void OutputFile::Flush() {
    const uint8_t* at = pending_.data();
    size_t left = pending_.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(handle_, at, DWORD(left), &written, nullptr) || written == 0) {
            pending_.clear();
            Fail(GetLastError());
        }
        at += written;
        left -= written;
    }
    pending_.clear();
}

void OutputFile::Write(const void* data, size_t size) {
    if (pending_.size() + size > kPendingBytes) Flush();
    if (size > kPendingBytes) {
        pending_.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        Flush();
        return;
    }
    pending_.insert(pending_.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}

void OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    Flush();
    LARGE_INTEGER to, end;
    to.QuadPart = LONGLONG(offset);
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
    if (!FlushFileBuffers(handle_)) Fail(GetLastError());
    file_.reset();
    if (!MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) Fail(GetLastError());
    committed_ = true;
}

}  // namespace rmhost

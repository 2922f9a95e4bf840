// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rm/byte_source.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/rm/rm_error.h"

namespace rm {

// Copies bytes at a given offset out of memory or a file and returns how many it got, with 0 at or
// past the end. The file source takes its size once, on opening, and tracks where the stream
// stands between reads.
size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset >= bytes_.size()) return 0;
    const size_t available = size_t(bytes_.size() - offset);
    const size_t n = count < available ? count : available;
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
}

FileSource::FileSource(const std::filesystem::path& path) {
    // The error code overload does not throw, so a path that cannot be queried goes on to the open
    // below and fails there with its message.
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        throw RmError(RmFault::Unreadable, "cannot open " + path.u8string() + ": it is a folder, not a file");
    }
    // Unbuffered: the reader asks for large blocks, which go straight to the system.
    file_.rdbuf()->pubsetbuf(nullptr, 0);
    // Cleared so that an old error is not reported as the cause; if the open fails without setting
    // errno, ENOENT stands in.
    errno = 0;
    file_.open(path, std::ios::binary);
    if (!file_) {
        const int cause = errno != 0 ? errno : ENOENT;
        throw RmError(RmFault::Unreadable, "cannot open " + path.u8string() + ": " + std::generic_category().message(cause));
    }
    file_.seekg(0, std::ios::end);
    const std::streamoff end = file_.tellg();
    if (end < 0) throw RmError(RmFault::Unreadable, "cannot read the size of " + path.u8string());
    size_ = uint64_t(end);
    position_ = size_;
}

size_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t count) {
    if (offset >= size_) return 0;
    // A read past the end leaves the stream in a failed state, in which seekg does nothing, so the
    // state is cleared first.
    if (offset != position_ || !file_) {
        file_.clear();
        file_.seekg(std::streamoff(offset), std::ios::beg);
    }
    file_.read(static_cast<char*>(buffer), std::streamsize(count));
    const size_t got = size_t(file_.gcount());
    position_ = offset + got;
    if (!file_) position_ = ~uint64_t(0);  // a short read: seek before the next one
    return got;
}

}  // namespace rm
